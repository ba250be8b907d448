/*
 * Keeps formula values current after edits. A dependency index maps each referenced cell, and each
 * 32-row by 8-column block that a referenced area touches, to the formulas that read it. Edits
 * queue changed positions, and recalcPending walks the index outward from them to collect the
 * affected formulas, orders them with Tarjan's algorithm so that precedents come first and cycles
 * are found, builds a plan of steps and evaluates it. recalcAll does the same for every formula
 * and caches its plan until formulas are added or removed. A structural change, or too many queued
 * changes, forces a full pass.
 */
#include "book/formula/Recalculator.h"

#include "book/model/Formula.h"
#include "book/model/Workbook.h"

#include <algorithm>

namespace {

// Blocks are 32 rows by 8 columns (1<<5 by 1<<3); a cell at row 70, column 20 falls in block row
// 2, block column 2.
constexpr int kBlockRowShift = 5;
constexpr int kBlockColShift = 3;
// Past this many queued changes, recording them stops and the next pass recalculates everything.
constexpr size_t kMaxQueuedChanges = 200000;
// The number of plan steps ahead that evaluatePlan prefetches.
constexpr size_t kAhead = 16;

// Packs the sheet id, row and column into one key, with the column in the low nine bits and the
// row in the bits above them.
uint64_t cellKey(uint32_t sheetId, int row, int col) {
    return (uint64_t(sheetId) << 24) | (uint64_t(row) << 9) | uint64_t(col);
}
// Uses the same packing with the block's row and column indices, so every cell of a block gives
// the same key.
uint64_t blockKey(uint32_t sheetId, int row, int col) {
    return (uint64_t(sheetId) << 24) | (uint64_t(row >> kBlockRowShift) << 9) |
           uint64_t(col >> kBlockColShift);
}

template <typename V, typename T> void eraseValue(V& vec, const T& pred) {
    vec.erase(std::remove_if(vec.begin(), vec.end(), pred), vec.end());
}

} // namespace

Recalculator::Recalculator(Workbook& book) : m_book(book), m_eval(book) {}
Recalculator::~Recalculator() = default;

// Calls fn once for each reference in f's code, with the sheet and the absolute rectangle it
// reads; a single cell has equal corners. References to a sheet that no longer exists are skipped.
// Areas are clipped to the sheet, and a reference wholly off the sheet is dropped: a single cell
// at row 0 clamps r1 to 1 while r2 stays 0, so r1 > r2.
template <typename F> static void forEachRef(const Formula* f, const Workbook& book, F fn) {
    for (const Instr& in : f->code->code) {
        if (in.op != Op::Ref && in.op != Op::Area)
            continue;
        const Sheet* s = (in.flags & OtherSheet) ? book.sheetById(in.sheet) : f->sheet;
        if (!s)
            continue;
        int r1 = refRow(in, f->row, false), c1 = refCol(in, f->col, false);
        int r2 = in.op == Op::Area ? refRow(in, f->row, true) : r1;
        int c2 = in.op == Op::Area ? refCol(in, f->col, true) : c1;
        r1 = std::max(r1, 1);
        c1 = std::max(c1, 1);
        r2 = std::min(r2, kMaxRows);
        c2 = std::min(c2, kMaxCols);
        if (r1 > r2 || c1 > c2)
            continue;
        fn(s, in.op == Op::Ref, r1, c1, r2, c2);
    }
}

// A single cell is indexed exactly. An area is listed under every block it overlaps, together with
// its own rectangle, so a lookup can reject the cells of a block that lie outside it. A formula
// that reads the same cell twice is listed twice.
void Recalculator::registerFormula(Formula* f) {
    forEachRef(f, m_book, [&](const Sheet* s, bool single, int r1, int c1, int r2, int c2) {
        if (single) {
            m_cellDeps[cellKey(s->id(), r1, c1)].push_back(f);
            return;
        }
        for (int br = r1 >> kBlockRowShift; br <= r2 >> kBlockRowShift; ++br)
            for (int bc = c1 >> kBlockColShift; bc <= c2 >> kBlockColShift; ++bc)
                m_blockDeps[blockKey(s->id(), br << kBlockRowShift, bc << kBlockColShift)]
                    .push_back({f, r1, c1, r2, c2});
    });
    ++m_indexedCount;
}

// Must walk the same references that registration walked, so f's code, sheet and position must be
// unchanged since it was registered. eraseValue removes every copy of f from a list, and emptied
// lists are dropped from the maps.
void Recalculator::unregisterFormula(Formula* f) {
    forEachRef(f, m_book, [&](const Sheet* s, bool single, int r1, int c1, int r2, int c2) {
        if (single) {
            auto it = m_cellDeps.find(cellKey(s->id(), r1, c1));
            if (it != m_cellDeps.end()) {
                eraseValue(it->second, [f](Formula* x) { return x == f; });
                if (it->second.empty())
                    m_cellDeps.erase(it);
            }
            return;
        }
        for (int br = r1 >> kBlockRowShift; br <= r2 >> kBlockRowShift; ++br)
            for (int bc = c1 >> kBlockColShift; bc <= c2 >> kBlockColShift; ++bc) {
                auto it =
                    m_blockDeps.find(blockKey(s->id(), br << kBlockRowShift, bc << kBlockColShift));
                if (it == m_blockDeps.end())
                    continue;
                eraseValue(it->second, [f](const RangeDep& d) { return d.f == f; });
                if (it->second.empty())
                    m_blockDeps.erase(it);
            }
    });
    if (m_indexedCount > 0)
        --m_indexedCount;
}

// Also refreshes each formula's sheet and position from where its cell now sits; later steps read
// these fields rather than the cell store.
void Recalculator::collectAll(std::vector<Formula*>& out) {
    out.clear();
    for (int i = 1; i <= m_book.sheetCount(); ++i) {
        Sheet& s = m_book.sheet(i);
        s.cells().forEach([&](int r, int c, Cell& cell) {
            if (cell.kind == CellKind::Formula) {
                Formula* f = cell.formula;
                f->sheet = &s;
                f->row = r;
                f->col = c;
                out.push_back(f);
            }
        });
    }
}

// The index is built lazily, from every formula in the book, the first time a partial pass needs
// it after it was dropped.
void Recalculator::ensureIndex() {
    if (m_indexValid)
        return;
    m_cellDeps.clear();
    m_blockDeps.clear();
    m_indexedCount = 0;
    std::vector<Formula*> all;
    collectAll(all);
    for (Formula* f : all)
        registerFormula(f);
    m_indexValid = true;
}

void Recalculator::formulaAdded(Formula* f) {
    m_fullOrderValid = false;
    // While the index is invalid, the formula is left to the next rebuild. Either way it is queued
    // as new, so the next partial pass computes its own value.
    if (m_indexValid)
        registerFormula(f);
    m_newFormulas.push_back(f);
}

void Recalculator::formulaRemoved(Formula* f) {
    m_fullOrderValid = false;
    if (m_indexValid)
        unregisterFormula(f);
    eraseValue(m_newFormulas, [f](Formula* x) { return x == f; });
    // The removed formula must not stay in lists that the next pass reads.
    eraseValue(m_circular, [f](Formula* x) { return x == f; });
}

void Recalculator::valueChanged(const Sheet* sheet, int row, int col) {
    // A full pass is already due and will cover this cell, so the change is not recorded.
    if (m_fullPending)
        return;
    // Too many changes: recording stops and a full pass is marked, which covers the queued changes
    // and new formulas.
    if (m_changed.size() >= kMaxQueuedChanges) {
        m_fullPending = true;
        m_changed.clear();
        m_newFormulas.clear();
        return;
    }
    m_changed.push_back({sheet, row, col});
}

// Positions and references may no longer mean what the index and plans recorded, so both are
// dropped and everything recalculates.
void Recalculator::structureChanged() {
    m_indexValid = false;
    m_cellDeps.clear();
    m_blockDeps.clear();
    m_indexedCount = 0;
    m_fullOrderValid = false;
    m_fullPending = true;
    m_changed.clear();
    m_newFormulas.clear();
    m_circular.clear();
}

// Forgets the pending work without evaluating anything; the index and the cached full plan are
// kept.
void Recalculator::loadedClean() {
    m_fullPending = false;
    m_changed.clear();
    m_newFormulas.clear();
}

bool Recalculator::hasPending() const {
    return m_fullPending || !m_changed.empty() || !m_newFormulas.empty();
}

// Calls fn for each formula that reads the cell. Exact cell entries come first, then the areas
// listed under the cell's block, filtered by their rectangle. A formula may be reported more than
// once.
template <typename F> void Recalculator::forEachDependent(const Sheet* s, int row, int col, F fn) {
    auto it = m_cellDeps.find(cellKey(s->id(), row, col));
    if (it != m_cellDeps.end())
        for (Formula* f : it->second)
            fn(f);
    auto bt = m_blockDeps.find(blockKey(s->id(), row, col));
    if (bt != m_blockDeps.end())
        for (const RangeDep& d : bt->second)
            if (row >= d.r1 && row <= d.r2 && col >= d.c1 && col <= d.c2)
                fn(d.f);
}

// Appends to m_edges the formulas that f reads and that carry the current epoch, that is, the
// formulas in the set being ordered; formulas outside the set are not recalculated in this pass
// and need no ordering. Areas are scanned only over stored rows and each row's stored column span,
// so a reference to a whole column costs only as much as its filled cells.
void Recalculator::gatherPrecedents(Formula* f) {
    const uint32_t epoch = m_epoch;
    forEachRef(f, m_book, [&](const Sheet* s, bool single, int r1, int c1, int r2, int c2) {
        if (single) {
            const Cell* cell = s->cells().find(r1, c1);
            if (cell && cell->kind == CellKind::Formula && cell->formula->epoch == epoch)
                m_edges.push_back(cell->formula);
            return;
        }
        const CellStore& store = s->cells();
        const int last = std::min(r2, store.allocatedRows());
        for (int r = r1; r <= last; ++r) {
            const CellRow* row = store.rowAt(r);
            if (!row)
                continue;
            const int a = std::max(c1, row->first);
            const int b = std::min(c2, row->first + int(row->cells.size()) - 1);
            for (int c = a; c <= b; ++c) {
                const Cell& cell = row->cells[size_t(c - row->first)];
                if (cell.kind == CellKind::Formula && cell.formula->epoch == epoch)
                    m_edges.push_back(cell.formula);
            }
        }
    });
}

// Tarjan's algorithm with an explicit stack. Components come out precedents first, which
// is the evaluation order; a component of more than one formula, or a formula reading
// itself, is a cycle.
void Recalculator::order(const std::vector<Formula*>& nodes, std::vector<Formula*>& out) {
    out.clear();
    out.reserve(nodes.size());
    for (Formula* f : nodes) {
        // A visitIndex of -1 marks a formula as unvisited, and circular is worked out afresh on
        // every ordering.
        f->visitIndex = -1;
        f->onStack = false;
        f->circular = false;
    }
    int32_t counter = 0;
    m_edges.clear();
    m_frames.clear();
    m_tarjanStack.clear();
    // Opens a frame for v whose precedents occupy m_edges[begin, end); pos walks that slice.
    auto start = [&](Formula* v) {
        v->visitIndex = v->lowLink = counter++;
        v->onStack = true;
        m_tarjanStack.push_back(v);
        const size_t begin = m_edges.size();
        gatherPrecedents(v);
        m_frames.push_back({v, begin, m_edges.size(), begin});
    };
    for (Formula* root : nodes) {
        if (root->visitIndex >= 0)
            continue;
        start(root);
        while (!m_frames.empty()) {
            Frame& fr = m_frames.back();
            Formula* v = fr.f;
            if (fr.pos < fr.end) {
                Formula* w = m_edges[fr.pos++];
                // A formula that reads its own cell is circular even though its component has only
                // one member.
                if (w == v) {
                    v->circular = true;
                } else if (w->visitIndex < 0) {
                    start(w);
                } else if (w->onStack) {
                    v->lowLink = std::min(v->lowLink, w->visitIndex);
                }
                // After start, the loop continues so that fr is read again: pushing the new frame
                // may have moved the frames vector and left fr dangling.
                continue;
            }
            // v roots a component, so everything above it on the stack, v included, is emitted
            // together. More than one member means a cycle, and every member is marked circular.
            if (v->lowLink == v->visitIndex) {
                const size_t top = m_tarjanStack.size();
                size_t first = top;
                while (first > 0 && m_tarjanStack[first - 1] != v)
                    --first;
                --first;
                const bool cycle = top - first > 1;
                for (size_t k = first; k < top; ++k) {
                    Formula* x = m_tarjanStack[k];
                    x->onStack = false;
                    if (cycle)
                        x->circular = true;
                    out.push_back(x);
                }
                m_tarjanStack.resize(first);
            }
            const int32_t low = v->lowLink;
            // This frame is on top, so any edges past its slice belonged to children that have
            // finished. Cutting back to begin keeps the parent's slice intact and keeps m_edges
            // small.
            m_edges.resize(fr.begin);
            m_frames.pop_back();
            if (!m_frames.empty()) {
                // Passing the child's lowLink up lets the parent see back edges that were found
                // below it.
                Formula* parent = m_frames.back().f;
                parent->lowLink = std::min(parent->lowLink, low);
            }
        }
        m_edges.clear();
    }
}

// Recognises formulas of the form ref op number or number op ref, where op lies between Add and
// Div in the enum's order and the reference is on the same sheet. Returns the formula in the
// referenced cell, or null when the shape differs or that cell holds no formula. at receives the
// position of the reference: 0 for A1*2 and 1 for 2-A1.
const Formula* Recalculator::planSource(const Formula* f, uint8_t& at) {
    const std::vector<Instr>& code = f->code->code;
    if (code.size() != 3 || code[2].op < Op::Add || code[2].op > Op::Div)
        return nullptr;
    at = code[0].op == Op::Ref ? 0 : 1;
    const Instr& ref = code[at];
    if (ref.op != Op::Ref || (ref.flags & OtherSheet) || code[1 - at].op != Op::Number)
        return nullptr;
    const Cell* cell =
        f->sheet->cells().find(refRow(ref, f->row, false), refCol(ref, f->col, false));
    return cell && cell->kind == CellKind::Formula ? cell->formula : nullptr;
}

void Recalculator::makePlan(const std::vector<Formula*>& order, std::vector<Step>& plan) {
    plan.clear();
    plan.reserve(order.size());
    for (Formula* f : order) {
        // The host cell's address is used only for prefetching.
        const CellRow* row = f->sheet->cells().rowAt(f->row);
        const Cell* host = row ? row->at(f->col) : nullptr;
        uint8_t at = 0;
        const Formula* source = planSource(f, at);
        // A formula that reads its source straight never looks at the cells: fetching
        // them ahead would only take memory bandwidth from the formulas.
        plan.push_back({f, f->code.get(), f->sheet, f->row, f->col, f->circular, at, source,
                        source ? nullptr : reinterpret_cast<const char*>(host)});
    }
}

void Recalculator::evaluatePlan(const std::vector<Step>& plan,
                                std::unordered_set<const Sheet*>& touched) {
    // m_circular is rebuilt on each pass, so it lists only the circular formulas of the latest
    // pass.
    m_circular.clear();
    const Sheet* lastSheet = nullptr;
    const size_t n = plan.size();
    // While the evaluator is overriding, the shortcut is off and every formula goes through the
    // evaluator.
    const bool direct = !m_eval.overriding();
    for (size_t i = 0; i < n; ++i) {
        // The result goes to a formula far away in memory; asking for its line early lets
        // the write complete in the background.
        if (i + kAhead < n) {
            const Step& ahead = plan[i + kAhead];
            __builtin_prefetch(&ahead.f->value, 1);
            if (ahead.near) {
                __builtin_prefetch(ahead.near);
                __builtin_prefetch(ahead.near - 64);
                __builtin_prefetch(ahead.near - 128);
                __builtin_prefetch(ahead.near - 160);
            }
        }
        const Step& step = plan[i];
        // A sheet is recorded only when the sheet changes between steps; the set removes any
        // repeats.
        if (step.sheet != lastSheet) {
            touched.insert(step.sheet);
            lastSheet = step.sheet;
        }
        // Every member of a cycle gets #VALUE! without being evaluated.
        if (step.circular) {
            step.f->value = CellValue::fromError(CellError::Value);
            m_circular.push_back(step.f);
            continue;
        }
        // The formula read is evaluated already (it comes earlier in the plan): its
        // number is taken straight, without looking the cell up.
        if (step.source && step.source->value.type == CellValue::Number && direct) {
            const Instr* in = step.code->code.data();
            const double v = step.source->value.number, k = in[1 - step.sourceAt].number;
            double r;
            // Operand order follows the code, so for 2-A1 (sourceAt 1) the constant is the left
            // operand. If plainArithmetic declines, the step falls through to the full evaluator.
            if (plainArithmetic(in[2].op, step.sourceAt == 0 ? v : k, step.sourceAt == 0 ? k : v,
                                r)) {
                CellValue& out = step.f->value;
                out.type = CellValue::Number;
                out.error = CellError::None;
                out.number = r;
                continue;
            }
        }
        m_eval.evaluateInto(*step.code, step.sheet, step.row, step.col, step.f->value);
    }
    m_evaluations += n;
}

std::unordered_set<const Sheet*> Recalculator::recalcAll() {
    std::unordered_set<const Sheet*> touched;
    // The full plan is reused until formulas are added or removed or the structure changes. Every
    // formula is stamped with a fresh epoch, so gatherPrecedents treats all of them as part of the
    // set.
    if (!m_fullOrderValid) {
        std::vector<Formula*> all;
        collectAll(all);
        ++m_epoch;
        for (Formula* f : all)
            f->epoch = m_epoch;
        std::vector<Formula*> ordered;
        order(all, ordered);
        makePlan(ordered, m_fullPlan);
        m_fullOrderValid = true;
    }
    evaluatePlan(m_fullPlan, touched);
    // A full pass covers every queued change and new formula, so the queues are emptied.
    m_fullPending = false;
    m_changed.clear();
    m_newFormulas.clear();
    return touched;
}

std::unordered_set<const Sheet*> Recalculator::recalcPending() {
    if (m_fullPending)
        return recalcAll();
    std::unordered_set<const Sheet*> touched;
    if (m_changed.empty() && m_newFormulas.empty())
        return touched;
    ensureIndex();
    ++m_epoch;
    const uint32_t epoch = m_epoch;
    std::vector<Formula*> set;
    // A moved-from vector is left in an unspecified state, so it is cleared before reuse.
    std::vector<Position> queue = std::move(m_changed);
    m_changed.clear();
    // The epoch stamp marks a formula as collected, so a formula reached by several paths is added
    // once. Each collected formula's own cell is queued, so the formulas that read it are found in
    // turn.
    auto add = [&](Formula* f) {
        if (f->epoch == epoch)
            return;
        f->epoch = epoch;
        set.push_back(f);
        queue.push_back({f->sheet, f->row, f->col});
    };
    for (Formula* f : m_newFormulas)
        add(f);
    m_newFormulas.clear();
    // queue grows while it is walked, which is why it is indexed rather than iterated.
    for (size_t i = 0; i < queue.size(); ++i) {
        const Position p = queue[i];
        forEachDependent(p.sheet, p.row, p.col, add);
    }
    std::vector<Formula*> ordered;
    // Only the collected formulas are ordered and evaluated; their precedents outside the set keep
    // their current values.
    order(set, ordered);
    std::vector<Step> plan;
    makePlan(ordered, plan);
    evaluatePlan(plan, touched);
    return touched;
}

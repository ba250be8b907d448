/*
 * Keeps the undo history as two stacks of sealed steps and one open step that gathers changes as
 * the workbook reports them. Each note call appends to the open step. Cell writes collect into one
 * CellsChange until a structural, outside or snapshot change closes it. Once a snapshot is in the
 * step, later cell and sheet notes are skipped. seal() finishes every change of the step, pushes
 * it onto the done stack if it is not empty, clears the redo stack and trims by count and bytes.
 * replay moves the last step between the stacks and runs it with recording off.
 */
#include "book/model/UndoStack.h"

#include "book/model/UndoChanges.h"
#include "book/model/Workbook.h"

namespace {
// Steps kept; the oldest are dropped beyond this or beyond the byte limit.
constexpr size_t kMaxSteps = 1000;
} // namespace

UndoCommand::UndoCommand(const QString& text) : m_text(text) {}

UndoCommand::~UndoCommand() = default;

// Newest first, so each change is taken back on the state it left: a cell written and then a row
// inserted has the insertion removed before the cell's old content goes back to its place.
void UndoCommand::undo(Workbook& book) {
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it)
        (*it)->undo(book);
}

void UndoCommand::redo(Workbook& book) {
    for (auto& c : m_changes)
        c->redo(book);
}

size_t UndoCommand::bytes() const {
    // The pointer array is counted by capacity, since that is what the vector holds on the heap.
    size_t n = sizeof(*this) + m_changes.capacity() * sizeof(void*);
    for (const auto& c : m_changes)
        n += c->bytes();
    return n;
}

UndoStack::UndoStack(Workbook& book) : m_book(book) {}

UndoStack::~UndoStack() = default;

void UndoStack::setEnabled(bool on) {
    // Turning recording off drops the whole history, the open step included.
    if (!on)
        clear();
    m_enabled = on;
}

void UndoStack::begin(const QString& text) {
    // Only the outermost begin seals what was open and starts a step with its text; nested calls
    // only deepen the count.
    if (m_depth++ == 0) {
        seal();
        m_open = std::make_unique<UndoCommand>(text);
    }
}

void UndoStack::end() {
    // The depth check makes an unmatched end do nothing instead of going negative.
    if (m_depth > 0 && --m_depth == 0)
        seal();
}

UndoCommand& UndoStack::current() {
    // A note outside begin/end starts an unnamed step; it closes at the next editReported at depth
    // zero.
    if (!m_open)
        m_open = std::make_unique<UndoCommand>(QString());
    return *m_open;
}

void UndoStack::closeCells() {
    if (!m_open)
        return;
    // Takes the after-state of each change now, before a structural edit can move what it
    // recorded; finish() acts once per change, so earlier changes are not taken again. Clearing
    // m_cells makes the next noteCell start a new CellsChange after the structural one.
    for (auto& c : m_open->m_changes)
        c->finish(m_book);
    m_cells = nullptr;
}

void UndoStack::seal() {
    if (!m_open)
        return;
    for (auto& c : m_open->m_changes)
        c->finish(m_book);
    m_cells = nullptr;
    auto cmd = std::move(m_open);
    // The step is moved out first, so an empty step is just discarded and the redo stack stays as
    // it was.
    if (cmd->isEmpty())
        return;
    m_undone.clear();
    // Cached once, so dropOldest sums the sizes without walking every change again.
    cmd->m_sealedBytes = cmd->bytes();
    m_done.push_back(std::move(cmd));
    dropOldest();
}

void UndoStack::dropOldest() {
    size_t total = 0;
    for (const auto& c : m_done)
        total += c->m_sealedBytes;
    size_t drop = 0;
    // At least one step is always kept. Example: 1001 steps within the byte limit give drop = 1,
    // leaving 1000; a single step over the limit stays.
    while (m_done.size() - drop > 1 && (m_done.size() - drop > kMaxSteps || total > m_byteLimit))
        total -= m_done[drop++]->m_sealedBytes;
    m_done.erase(m_done.begin(), m_done.begin() + std::ptrdiff_t(drop));
}

void UndoStack::noteOutside(std::function<void()> undo, std::function<void()> redo) {
    if (!recording())
        return;
    UndoCommand& cmd = current();
    closeCells();
    cmd.m_changes.push_back(std::make_unique<OutsideChange>(std::move(undo), std::move(redo)));
}

void UndoStack::noteCell(const Sheet& sheet, int row, int col) {
    if (!recording())
        return;
    UndoCommand& cmd = current();
    // The snapshot's after-state, taken at seal, already holds this cell.
    if (cmd.m_snapshotOpen)
        return;
    if (!m_cells) {
        auto change = std::make_unique<CellsChange>();
        m_cells = change.get();
        cmd.m_changes.push_back(std::move(change));
    }
    m_cells->add(sheet, row, col);
}

void UndoStack::noteSheet(const Sheet& sheet) {
    if (!recording())
        return;
    UndoCommand& cmd = current();
    if (cmd.m_snapshotOpen)
        return;
    // Only the changes since the last structural edit are still open.
    for (auto it = cmd.m_changes.rbegin(); it != cmd.m_changes.rend(); ++it) {
        if (auto* sc = dynamic_cast<SheetChange*>(it->get())) {
            // This sheet's before-state is already kept since the last structural change; a second
            // SheetChange would record a state from the middle of the step.
            if (sc->sheetId() == sheet.id())
                return;
        } else if (!dynamic_cast<CellsChange*>(it->get())) {
            // Any other change is structural: a SheetChange before it is already finished, so a
            // new one is needed.
            break;
        }
    }
    cmd.m_changes.push_back(std::make_unique<SheetChange>(sheet));
}

UndoCommand* UndoStack::structuralStep() {
    if (!recording())
        return nullptr;
    UndoCommand& cmd = current();
    // A snapshot taken earlier in the step already covers what follows.
    if (cmd.m_snapshotOpen)
        return nullptr;
    closeCells();
    return &cmd;
}

void UndoStack::beginDeleteLines(const Sheet& sheet, bool rows, int at, int count) {
    // Reset first, so noteRewritten never feeds a change left from an earlier deletion when
    // nothing is recorded now.
    m_deleting = nullptr;
    UndoCommand* cmd = structuralStep();
    if (!cmd)
        return;
    auto change = std::make_unique<DeleteLinesChange>(m_book, sheet, rows, at, count);
    m_deleting = change.get();
    cmd->m_changes.push_back(std::move(change));
}

void UndoStack::noteRewritten(const Sheet& sheet, int row, int col) {
    if (m_deleting)
        m_deleting->noteFormula(sheet, row, col);
}

void UndoStack::noteLines(const Sheet& sheet, bool rows, int at, int count, bool insert) {
    if (!recording())
        return;
    // Deleted lines reported here are kept as a whole-book snapshot; only insertions get an
    // InsertChange.
    if (!insert) {
        noteSnapshot();
        return;
    }
    UndoCommand* cmd = structuralStep();
    if (!cmd)
        return;
    // Example: rows at 5, count 3 give rows 5 to 7 across every column.
    const CellRange band = rows ? CellRange(at, 1, at + count - 1, kMaxCols)
                                : CellRange(1, at, kMaxRows, at + count - 1);
    cmd->m_changes.push_back(std::make_unique<InsertChange>(sheet.id(), rows, band, true));
}

void UndoStack::noteBand(const Sheet& sheet, const CellRange& range, bool shiftDown) {
    // No recording check here: structuralStep returns null when nothing is recorded.
    UndoCommand* cmd = structuralStep();
    if (cmd)
        cmd->m_changes.push_back(
            std::make_unique<InsertChange>(sheet.id(), shiftDown, range, false));
}

void UndoStack::noteSnapshot() {
    if (!recording())
        return;
    UndoCommand& cmd = current();
    // One snapshot per step: its before-state is taken at the first structural call and its
    // after-state at seal.
    if (cmd.m_snapshotOpen)
        return;
    closeCells();
    cmd.m_changes.push_back(std::make_unique<SnapshotChange>(m_book));
    cmd.m_snapshotOpen = true;
}

void UndoStack::editReported() {
    // Only a lone edit ends a step; reports made inside a command or during undo and redo leave it
    // open.
    if (m_depth == 0 && m_replaying == 0)
        seal();
}

bool UndoStack::canUndo() const {
    // An open step at depth zero counts as undoable, since replay seals it first.
    return !m_done.empty() || (m_open && !m_open->isEmpty() && m_depth == 0);
}

bool UndoStack::canRedo() const {
    // Refused while an unsealed step holds changes, because sealing it would clear the redo stack.
    return !m_undone.empty() && !(m_open && !m_open->isEmpty());
}

QString UndoStack::undoText() const {
    if (m_open && !m_open->isEmpty() && m_depth == 0)
        return m_open->text();
    return m_done.empty() ? QString() : m_done.back()->text();
}

QString UndoStack::redoText() const {
    return m_undone.empty() ? QString() : m_undone.back()->text();
}

bool UndoStack::undo() {
    return replay(true);
}

bool UndoStack::redo() {
    return replay(false);
}

// Moves the last step of one stack to the other, replaying it on the workbook with
// recording off.
bool UndoStack::replay(bool back) {
    if (m_depth > 0)
        return false;
    // Sealing makes an implicit open step the one undone.
    seal();
    auto& from = back ? m_done : m_undone;
    auto& to = back ? m_undone : m_done;
    if (from.empty())
        return false;
    auto cmd = std::move(from.back());
    from.pop_back();
    // m_replaying turns recording() off, so the workbook's own notes add nothing; it drops only
    // after endUpdate, so that call's editReported does not seal.
    ++m_replaying;
    m_book.beginUpdate();
    if (back)
        cmd->undo(m_book);
    else
        cmd->redo(m_book);
    m_book.endUpdate();
    --m_replaying;
    to.push_back(std::move(cmd));
    return true;
}

void UndoStack::clear() {
    m_open.reset();
    m_cells = nullptr;
    m_done.clear();
    m_undone.clear();
}

int UndoStack::count() const {
    return int(m_done.size());
}

size_t UndoStack::bytes() const {
    size_t n = 0;
    for (const auto& c : m_done)
        n += c->bytes();
    for (const auto& c : m_undone)
        n += c->bytes();
    return n;
}

UndoSuspend::UndoSuspend(UndoStack& stack) : m_stack(stack), m_was(stack.isEnabled()) {
    // Writes m_enabled directly rather than via setEnabled, so the history is kept; the destructor
    // puts back the earlier value.
    m_stack.m_enabled = false;
}

UndoSuspend::~UndoSuspend() {
    m_stack.m_enabled = m_was;
}

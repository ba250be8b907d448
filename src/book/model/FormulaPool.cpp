/*
 * Gives each Formula a slot from one process-wide pool instead of the global heap. allocate()
 * first reuses the most recently released slot, otherwise bumps through the current chunk, adding
 * a chunk of 4096 slots when it is spent; release() pushes the slot back on the free list. One
 * mutex guards both paths.
 */
#include "book/model/Formula.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Fixed-size blocks carved from large chunks; freed blocks are reused, chunks are kept
// for the life of the process.
class FormulaPool {
public:
    void* allocate() {
        std::lock_guard lock(m_mutex);
        if (m_free) {
            Slot* s = m_free;
            m_free = s->next;
            return s;
        }
        if (m_bump == m_bumpEnd) {
            constexpr size_t kChunk = 4096;
            m_chunks.push_back(std::make_unique<Slot[]>(kChunk));
            m_bump = m_chunks.back().get();
            m_bumpEnd = m_bump + kChunk;
        }
        return m_bump++;
    }
    void release(void* p) {
        std::lock_guard lock(m_mutex);
        auto* s = static_cast<Slot*>(p);
        s->next = m_free;
        m_free = s;
    }

private:
    // A free slot keeps the link to the next free slot in the same bytes a Formula would use, so
    // the free list needs no extra memory.
    union Slot {
        Slot* next;
        alignas(Formula) unsigned char storage[sizeof(Formula)];
    };
    std::mutex m_mutex;
    Slot* m_free = nullptr;
    Slot* m_bump = nullptr;
    Slot* m_bumpEnd = nullptr;
    std::vector<std::unique_ptr<Slot[]>> m_chunks;
};

FormulaPool& pool() {
    static FormulaPool* p = new FormulaPool; // outlives every static workbook
    return *p;
}

} // namespace

void* Formula::operator new(size_t size) {
    if (size != sizeof(Formula))
        return ::operator new(size);
    return pool().allocate();
}

void Formula::operator delete(void* p) noexcept {
    if (p)
        pool().release(p);
}

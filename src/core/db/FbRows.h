#pragma once

#include "core/db/FbValues.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// The rows of a result kept as the server sent them, one message after the
// other in one buffer; values become Qt values only when asked for. Blobs are
// read while the transaction lasts and kept beside the rows.
namespace fb {

class Prepared;
struct Row;

// Leaves a byte uninitialised when a vector grows: the server writes every field of a
// row it fetches, and zeroing rows of wide text columns cost as much as the fetch.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class Rows {
public:
    // Takes the layout of a statement's result, unless it is the one already
    // taken (the same statement of the same cache epoch); drops the rows.
    void reset(const Prepared* source, int epoch);
    void clear();
    // The one row of a statement run unprepared, in the layout its caller described; no
    // rows when it found none.
    void take(const Row& row);
    // Space for one more row at the end; drop it again with dropLast().
    unsigned char* append();
    void dropLast();
    // Reads the blobs of the last row.
    void readBlobs(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                   Firebird::ITransaction* transaction);

    int count() const { return m_rowLength ? int(m_data.size() / m_rowLength) : 0; }
    int columnCount() const { return int(m_fields.size()); }
    const Field& field(int column) const { return m_fields[size_t(column)]; }
    const QStringList& names() const { return m_names; }
    QVariant value(int row, int column) const;
    std::optional<QByteArrayView> varyingBytes(int row, int column) const;

private:
    const Prepared* m_source = nullptr;
    int m_epoch = -1;
    std::vector<Field> m_fields;
    QStringList m_names;
    std::vector<size_t> m_blobColumns;
    unsigned m_rowLength = 0;
    std::vector<unsigned char, UninitialisedAllocator<unsigned char>> m_data;
    std::vector<QByteArray> m_blobs;
};

} // namespace fb

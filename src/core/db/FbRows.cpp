/*
 * Keeps a result's rows as raw server messages laid end to end in one byte buffer, and turns a
 * value into a Qt value only when value() or varyingBytes() asks for it. reset() or take() fixes
 * the layout: the fields, the row length, the blob columns and the names. The fetch loop then
 * calls append() to get space for each row and dropLast() to give that space back. It calls
 * readBlobs() while the transaction is still open, which swaps each blob id in the row for an
 * index into m_blobs so that decode() can find the bytes later.
 */
#include "core/db/FbRows.h"

#include "core/db/DbTrace.h"
#include "core/db/FbImmediate.h"
#include "core/db/FbPrepared.h"

#include <ibase.h>

#include <cstring>

namespace fb {

void Rows::reset(const Prepared* source, int epoch) {
    clear();
    // Same statement and same epoch: the layout from last time still holds, so only the rows were
    // dropped.
    if (source == m_source && epoch == m_epoch)
        return;
    m_source = source;
    m_epoch = epoch;
    m_fields = source->outputs();
    m_rowLength = source->outputLength();
    m_blobColumns.clear();
    m_names.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].type == SQL_BLOB)
            m_blobColumns.push_back(i);
        m_names << m_fields[i].name;
    }
}

void Rows::take(const Row& row) {
    clear();
    m_source = nullptr;
    m_epoch = -1;
    m_fields = row.fields;
    // The row length is the size of the whole message, so count() gives 1 when the row was found
    // and 0 when it was not.
    m_rowLength = unsigned(row.message.size());
    m_blobColumns.clear();
    m_names.clear();
    for (const Field& f : m_fields)
        m_names << f.name;
    if (row.found)
        m_data.assign(row.message.begin(), row.message.end());
}

void Rows::clear() {
    m_data.clear();
    m_blobs.clear();
}

unsigned char* Rows::append() {
    const size_t at = m_data.size();
    m_data.resize(at + m_rowLength);
    unsigned char* row = m_data.data() + at;
    // The server looks at what a blob field held before.
    for (const size_t c : m_blobColumns)
        std::memset(row + m_fields[c].offset, 0, sizeof(ISC_QUAD));
    return row;
}

void Rows::dropLast() {
    m_data.resize(m_data.size() - m_rowLength);
}

void Rows::readBlobs(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                     Firebird::ITransaction* transaction) {
    // Works only on the row just appended, so it must run once per fetched row, before the next
    // append().
    unsigned char* row = m_data.data() + m_data.size() - m_rowLength;
    for (const size_t c : m_blobColumns) {
        const Field& f = m_fields[c];
        short null = 0;
        std::memcpy(&null, row + f.nullOffset, sizeof null);
        if (null)
            continue;
        ISC_QUAD id;
        std::memcpy(&id, row + f.offset, sizeof id);
        DbTrace::note("blob");
        m_blobs.push_back(readBlob(status, attachment, transaction, id));
        // The 8-byte index overwrites the ISC_QUAD id in place, and decode() reads it back as a
        // quint64.
        const quint64 index = m_blobs.size() - 1;
        std::memcpy(row + f.offset, &index, sizeof index);
    }
}

std::optional<QByteArrayView> Rows::varyingBytes(int row, int column) const {
    return fb::varyingBytes(m_fields[size_t(column)], m_data.data() + size_t(row) * m_rowLength);
}

QVariant Rows::value(int row, int column) const {
    return decode(m_fields[size_t(column)], m_data.data() + size_t(row) * m_rowLength, m_blobs);
}

} // namespace fb

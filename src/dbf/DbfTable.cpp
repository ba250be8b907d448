/*
 * Keeps a whole dBase table in memory and moves a cursor over its records. open reads the file,
 * parses the header, separates header bytes from record bytes and picks a decode table; create
 * builds the header for new fields. Reads go through record(), which returns the edit buffer while
 * a record is edited and otherwise the record under the cursor. Writes fill m_edit through
 * editRecord and writeRaw and reach m_data only at post(), which also keeps the first-read copy of
 * each changed record. save rewrites the file whole; saveChangedRecords writes back only those
 * records after checking the disk still matches them.
 */
#include "dbf/DbfTable.h"

#include "dbf/DbfError.h"
#include "core/InputFile.h"
#include "core/InputLimits.h"

#include "core/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Both tables are built once, on the first call, from DecodeByte; any page other than Cp866 gets
// the Windows-1251 table.
const std::array<char16_t, 256>& DecodeTable(CodePage page) {
    static const auto build = [](CodePage p) {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[size_t(b)] = DecodeByte(p, uchar(b)).unicode();
        return table;
    };
    static const std::array<char16_t, 256> cp866 = build(CodePage::Cp866);
    static const std::array<char16_t, 256> win1251 = build(CodePage::Win1251);
    return page == CodePage::Cp866 ? cp866 : win1251;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

DbfTable DbfTable::open(const QString& path, DbfText text) {
    QByteArray image;
    QString error;
    if (!InputFile::read(path, InputLimits::kMaxDbfBytes, image, error))
        throw DbfError(error);
    DbfTable t;
    t.m_path = path;
    t.m_h = DbfHeader::parse(image, path);
    t.m_headerBytes = image.left(t.m_h.headerLength);
    // Record bytes run from the header's end for recordCount records of recordLength, so bytes
    // after the last record are not kept.
    t.m_data = image.mid(t.m_h.headerLength, qsizetype(t.m_h.recordCount * t.m_h.recordLength));
    // Raw always decodes as Windows-1251; Translated uses Windows-1251 only when the language
    // driver announces it, and otherwise 866.
    t.m_page = text == DbfText::Raw || IsWin1251Driver(t.m_h.languageDriver) ? CodePage::Win1251
                                                                             : CodePage::Cp866;
    t.m_decode = &DecodeTable(t.m_page);
    // Without memo fields m_memo stays empty, and every memo read returns no text.
    if (t.m_h.hasMemo())
        t.m_memo = DbfMemo::load(path, t.m_h.version);
    // The live count must be made before first(), since navigation and recordCount() rely on it.
    t.countLive();
    t.first();
    return t;
}

DbfTable DbfTable::create(const QString& path, const QList<DbfField>& fields) {
    DbfTable t;
    t.m_path = path;
    t.m_h = DbfHeader::forFields(fields);
    t.m_headerBytes = t.m_h.bytes();
    t.m_dirty = true;
    // A created table keeps the default 866 code page.
    t.m_decode = &DecodeTable(t.m_page);
    t.first();
    return t;
}

// Linear search; with duplicate names the first field wins.
int DbfTable::fieldIndex(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
        if (m_h.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DbfTable::fieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbfError(QStringLiteral("В файле \"%1\" нет поля %2").arg(native(m_path), name));
    return i;
}

QStringList DbfTable::fieldNames() const {
    QStringList names;
    for (const DbfField& f : m_h.fields)
        names << f.name;
    return names;
}

void DbfTable::countLive() {
    m_live = 0;
    for (qint64 r = 0; r < m_h.recordCount; ++r)
        if (!isDeleted(r))
            ++m_live;
}

// A record is deleted when its first byte is '*'; numbers outside the table count as not deleted.
bool DbfTable::isDeleted(qint64 record) const {
    return record >= 0 && record < m_h.recordCount && m_data.at(record * m_h.recordLength) == '*';
}

// Returns recordCount when no live record follows, which is what eof() tests.
qint64 DbfTable::nextLive(qint64 from) const {
    qint64 r = from;
    while (r < m_h.recordCount && isDeleted(r))
        ++r;
    return r;
}

// Any unposted edit is discarded, not posted, before the cursor moves to the first live record.
bool DbfTable::first() {
    cancel();
    m_pos = nextLive(0);
    m_bof = true;
    return !eof();
}

// The pending edit is posted first; at eof the cursor stays where it is.
bool DbfTable::next() {
    post();
    if (m_pos < m_h.recordCount)
        m_pos = nextLive(m_pos + 1);
    m_bof = false;
    return !eof();
}

// The cursor lands even on a deleted record, and the false result only reports that; an
// out-of-range number leaves the cursor unmoved.
bool DbfTable::goToPhysical(qint64 record) {
    post();
    if (record < 0 || record >= m_h.recordCount)
        return false;
    m_pos = record;
    m_bof = false;
    return !isDeleted(record);
}

// While appending, this returns the blank edit buffer although m_pos equals recordCount; with no
// edit and the cursor off the records it throws.
const char* DbfTable::record() const {
    if (m_editing)
        return m_edit.constData();
    if (m_pos < 0 || m_pos >= m_h.recordCount)
        throw DbfError(QStringLiteral("Нет текущей записи в файле \"%1\"").arg(native(m_path)));
    return m_data.constData() + m_pos * m_h.recordLength;
}

// The current record is copied only on the first write, so later writes within the same edit
// accumulate in one buffer.
char* DbfTable::editRecord() {
    if (!m_editing) {
        m_edit = QByteArray(record(), m_h.recordLength);
        m_editing = true;
    }
    return m_edit.data();
}

QByteArray DbfTable::raw(int field) const {
    const DbfField& f = m_h.fields.at(field);
    return QByteArray(record() + f.offset, f.length);
}

QString DbfTable::text(int field) const {
    const DbfField& f = m_h.fields.at(field);
    // A 4-byte memo field holds a binary little-endian block number; a wider one holds digits
    // padded with blanks, so "        12" gives block 12 and all blanks give 0.
    if (f.type == 'M') {
        const QByteArray bytes = raw(field);
        const QByteArray digits = bytes.trimmed();
        bool ok = true;
        const qint64 block = f.length == 4
                                 ? qint64(quint32(uchar(bytes[0]) | uchar(bytes[1]) << 8 |
                                                  uchar(bytes[2]) << 16 | uchar(bytes[3]) << 24))
                             : digits.isEmpty() ? 0
                                                : digits.toLongLong(&ok);
        // Blanks are "no memo"; a negative or unreadable number is damage, not an empty one.
        if (!ok || block < 0)
            ThrowDamaged(m_path, QStringLiteral("поле %1: неверная ссылка на примечание \"%2\"")
                                     .arg(f.name, QString::fromLatin1(digits)));
        // Block 0 returns an empty memo without touching the memo file.
        return decode(m_memo.read(block));
    }
    return decode(QByteArrayView(record() + f.offset, f.length));
}

// Right blanks and zero bytes removed, the rest through the file's code page.
QString DbfTable::decode(QByteArrayView bytes) const {
    // Trailing blanks and NUL bytes are dropped, then each remaining byte maps to one character
    // through the table.
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    QString text(end, Qt::Uninitialized);
    QChar* out = text.data();
    const auto& table = *m_decode;
    for (qsizetype i = 0; i < end; ++i)
        out[i] = QChar(table[uchar(bytes[i])]);
    return text;
}

// The digits between the blanks are copied into a NUL-terminated buffer for strtod; anything over
// 63 characters, blank, partly parsed or infinite yields 0. For example, " 12,50" gives 12.5 after
// the comma becomes a dot, and "12a" gives 0.
double DbfTable::number(int field) const {
    const DbfField& f = m_h.fields.at(field);
    const char* p = record() + f.offset;
    const char* end = p + f.length;
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    if (p == end || end - p > 63)
        return 0;
    char buffer[64];
    std::memcpy(buffer, p, size_t(end - p));
    buffer[end - p] = '\0';
    for (char* c = buffer; *c; ++c)
        if (*c == ',')
            *c = '.';
    char* stop = nullptr;
    const double v = std::strtod(buffer, &stop);
    return stop == buffer + (end - p) && std::isfinite(v) ? v : 0;
}

qint64 DbfTable::integer(int field) const {
    // Non-numeric fields are parsed from their text; the result is rounded half away from zero
    // (2.5 becomes 3), and 0 is returned for values outside the qint64 range or not finite.
    const double v = m_h.fields.at(field).isNumeric() ? number(field) : text(field).toDouble();
    return std::isfinite(v) && std::fabs(v) < 9.2e18 ? qint64(std::llround(v)) : 0;
}

QVariant DbfTable::value(int field) const {
    const DbfField& f = m_h.fields.at(field);
    switch (f.type) {
    case 'N':
    case 'F':
        return number(field);
    case 'L': {
        // Only the first byte decides: T, t, Y or y is true, F, f, N or n is false, and anything
        // else, such as '?' or a blank, is null.
        const char c = raw(field).at(0);
        if (QByteArrayLiteral("TtYy").contains(c))
            return true;
        if (QByteArrayLiteral("FfNn").contains(c))
            return false;
        return QVariant();
    }
    case 'D': {
        // A blank or malformed date gives a null QVariant rather than an invalid date.
        const QDate d =
            QDate::fromString(QString::fromLatin1(raw(field)), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    default:
        return text(field);
    }
}

void DbfTable::append() {
    post();
    // The buffer is all blanks, including the deletion byte, so the new record is live; eof()
    // stays false because m_appending is set.
    m_edit = QByteArray(m_h.recordLength, ' ');
    m_editing = true;
    m_appending = true;
    m_pos = m_h.recordCount;
    m_bof = false;
}

void DbfTable::writeRaw(int field, const QByteArray& bytes) {
    const DbfField& f = m_h.fields.at(field);
    char* r = editRecord() + f.offset;
    // Longer input is cut to the field width and shorter input is padded with blanks.
    const int n = int(qMin<qsizetype>(bytes.size(), f.length));
    memcpy(r, bytes.constData(), size_t(n));
    memset(r + n, ' ', size_t(f.length - n));
}

void DbfTable::setText(int field, const QString& text) {
    const DbfField& f = m_h.fields.at(field);
    if (f.type == 'M')
        throw DbfError(QStringLiteral("Поле %1 (примечание) не записывается").arg(f.name));
    if (f.type != 'C') {
        setValue(field, text);
        return;
    }
    // Replacements are counted once per call, whether they came from nearest equivalents or from
    // lossy encoding.
    const QString fitted = NearestEquivalents(m_page, text);
    bool lossless = true;
    QByteArray bytes = EncodeText(m_page, fitted, &lossless);
    if (fitted != text || !lossless)
        ++m_replacedTexts;
    // Trailing blanks beyond the width are dropped first, so only real text that does not fit
    // counts as cut; writeRaw then does the cutting.
    while (bytes.size() > f.length && bytes.endsWith(' '))
        bytes.chop(1);
    if (bytes.size() > f.length)
        ++m_cutTexts;
    writeRaw(field, bytes);
}

void DbfTable::setNumber(int field, double number) {
    const DbfField& f = m_h.fields.at(field);
    if (!f.isNumeric()) {
        setValue(field, number);
        return;
    }
    // The number is written with the field's decimals and right-aligned: 3.14159 in a field of
    // width 6 with 2 decimals becomes "  3.14".
    QByteArray digits = QByteArray::number(number, 'f', f.decimals);
    if (!FitsNumericField(number, f.length, f.decimals))
        throw DbfError(QStringLiteral("Число %1 не помещается в поле %2 (ширина %3)")
                           .arg(QString::fromLatin1(digits), f.name)
                           .arg(f.length));
    writeRaw(field, QByteArray(f.length - digits.size(), ' ') + digits);
}

void DbfTable::setValue(int field, const QVariant& value) {
    const DbfField& f = m_h.fields.at(field);
    if (value.isNull()) {
        // Null clears the field: '?' for a logical field and blanks for all others.
        writeRaw(field, f.type == 'L' ? QByteArray("?") : QByteArray());
        return;
    }
    switch (f.type) {
    case 'N':
    case 'F': {
        bool ok = true;
        const double v = value.typeId() == QMetaType::QString
                             ? value.toString()
                                   .trimmed()
                                   .replace(QLatin1Char(','), QLatin1Char('.'))
                                   .toDouble(&ok)
                             : value.toDouble(&ok);
        // A blank string empties the field; this is checked before ok because parsing an empty
        // string fails.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) {
            writeRaw(field, {});
            return;
        }
        if (!ok)
            throw DbfError(QStringLiteral("Значение \"%1\" поля %2 не является числом")
                               .arg(value.toString(), f.name));
        setNumber(field, v);
        return;
    }
    case 'L':
        writeRaw(field, value.toBool() ? QByteArray("T") : QByteArray("F"));
        return;
    case 'D': {
        const QDate d = value.toDate();
        writeRaw(field,
                 d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray());
        return;
    }
    default:
        // Character and memo fields end up here, and setText refuses memo fields.
        setText(field, value.toString());
    }
}

void DbfTable::post() {
    if (!m_editing)
        return;
    // An append grows the data and the counts and marks the table reshaped, so only save() can
    // write it afterwards.
    if (m_appending) {
        m_data.append(m_edit);
        ++m_h.recordCount;
        ++m_live;
        m_appending = false;
        m_reshaped = true;
    } else {
        // Only the first post of a record keeps its original bytes, so the saved copy is always
        // what the file held and never an intermediate edit.
        if (!m_readRecords.contains(m_pos))
            m_readRecords.insert(m_pos, m_data.mid(m_pos * m_h.recordLength, m_h.recordLength));
        memcpy(m_data.data() + m_pos * m_h.recordLength, m_edit.constData(),
               size_t(m_h.recordLength));
    }
    m_editing = false;
    m_dirty = true;
}

void DbfTable::cancel() {
    // Cancelling an append puts the cursor at eof, since the blank record never became part of the
    // data.
    if (m_appending)
        m_pos = m_h.recordCount;
    m_editing = false;
    m_appending = false;
}

// The pending edit is posted first; the call does nothing off the records or on a record already
// deleted.
void DbfTable::deleteCurrent() {
    post();
    if (m_pos < 0 || m_pos >= m_h.recordCount || isDeleted(m_pos))
        return;
    m_data[m_pos * m_h.recordLength] = '*';
    --m_live;
    m_dirty = true;
    m_reshaped = true;
    m_pos = nextLive(m_pos + 1);
}

void DbfTable::deleteAll() {
    // Any unposted edit is discarded, then every record is flagged and the cursor is left at eof.
    cancel();
    for (qint64 r = 0; r < m_h.recordCount; ++r)
        m_data[r * m_h.recordLength] = '*';
    m_live = 0;
    m_pos = m_h.recordCount;
    m_dirty = true;
    m_reshaped = true;
}

void DbfTable::setTableFlags(unsigned char flags) {
    m_h.tableFlags = flags;
    m_dirty = true;
    m_reshaped = true;
}

// The header bytes are patched in place: bytes 1–3 get the date, with the year as an offset from
// 1900 clamped to 0–255, bytes 4–7 get the count little-endian and byte 28 the flags. Header,
// records and a final 0x1A byte are then written through SafeFileWriter. On failure it throws
// before any state is reset, so the table stays dirty.
void DbfTable::save() {
    post();
    const QDate today = QDate::currentDate();
    char* h = m_headerBytes.data();
    h[1] = char(qBound(0, today.year() - 1900, 255));
    h[2] = char(today.month());
    h[3] = char(today.day());
    // The physical count, deleted records included, is stored in 32 bits.
    const quint32 count = quint32(m_h.recordCount);
    for (int i = 0; i < 4; ++i)
        h[4 + i] = char((count >> (8 * i)) & 0xFF);
    h[28] = char(m_h.tableFlags);
    SafeFileWriter file(m_path);
    if (!file.open() || !file.write(m_headerBytes) || !file.write(m_data) ||
        !file.write("\x1A", 1) || !file.commit())
        throw DbfError(file.errorText());
    m_h.updated = today;
    m_dirty = false;
    m_reshaped = false;
    m_readRecords.clear();
}

void DbfTable::saveChangedRecords() {
    post();
    if (m_reshaped)
        throw DbfError(QStringLiteral("В файле \"%1\" добавлены или удалены записи: он "
                                      "записывается только целиком")
                           .arg(native(m_path)));
    // With no changed records, the table only stops being dirty and the file is not opened.
    if (m_readRecords.isEmpty()) {
        m_dirty = false;
        return;
    }
    const auto failed = [&](const QFile& file) {
        return DbfError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                            .arg(native(m_path), file.errorString()));
    };
    const QString changedMeanwhile =
        QStringLiteral("Файл \"%1\" изменен другой программой после того, как был открыт: "
                       "исправления не записаны");
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite))
        throw failed(file);
    const auto u16 = [](const QByteArray& b, int at) {
        return int(uchar(b[at])) | int(uchar(b[at + 1])) << 8;
    };
    // Bytes 8–9 and 10–11 of the file, read little-endian, must still equal the header and record
    // lengths read at open.
    const QByteArray head = file.read(32);
    if (head.size() < 32 || u16(head, 8) != m_h.headerLength || u16(head, 10) != m_h.recordLength)
        throw DbfError(changedMeanwhile.arg(native(m_path)));
    const qint64 length = m_h.recordLength;
    // The first pass compares each changed record on disk with its first-read copy, so no record
    // is written unless all of them still match.
    for (auto it = m_readRecords.cbegin(); it != m_readRecords.cend(); ++it) {
        if (!file.seek(m_h.headerLength + it.key() * length))
            throw failed(file);
        if (file.read(length) != it.value())
            throw DbfError(changedMeanwhile.arg(native(m_path)));
    }
    // The second pass writes the current bytes of each changed record in ascending record order.
    for (auto it = m_readRecords.cbegin(); it != m_readRecords.cend(); ++it) {
        if (!file.seek(m_h.headerLength + it.key() * length) ||
            file.write(m_data.constData() + it.key() * length, length) != length)
            throw failed(file);
    }
    if (!file.flush())
        throw failed(file);
    file.close();
    // Errors that only show when the file is closed are reported as well.
    if (file.error() != QFileDevice::NoError)
        throw failed(file);
    m_readRecords.clear();
    m_dirty = false;
}

// The folder is inserted verbatim as the DBQ value.
QString DbfConnectionString(const QString& folder) {
    return QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DSN=Файлы dBASE;DBQ=") +
           folder + QStringLiteral(";DriverId=533;\"");
}

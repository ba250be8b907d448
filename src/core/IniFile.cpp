/*
 * Reads and edits INI files while keeping each line's original bytes. fromBytes splits the file
 * into Lines, each holding its raw text and the section, key and value parsed from it. setValue
 * rewrites or inserts raw lines, and toBytes writes them back with CRLF endings and the BOM if
 * there was one. Section and key names compare without regard to case, and lookups go through
 * findKey and sectionEnd over the whole list.
 */
#include "core/IniFile.h"

#include "core/SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The UTF-8 byte order mark; whether a file had it is remembered so saving writes it back.
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Trims only spaces and tabs, unlike QByteArray::trimmed.
QByteArray trimBlanks(const QByteArray& bytes) {
    qsizetype from = 0, to = bytes.size();
    while (from < to && isBlank(bytes[from]))
        ++from;
    while (to > from && isBlank(bytes[to - 1]))
        --to;
    return bytes.mid(from, to - from);
}

bool quotedValue(const QByteArray& v) {
    // A lone '"' is not a quoted value.
    return v.size() >= 2 && v.startsWith('"') && v.endsWith('"');
}

// What a value is read as: without the blanks around it and without one pair of
// enclosing quotes.
QByteArray readValue(const QByteArray& stored) {
    const QByteArray v = trimBlanks(stored);
    return quotedValue(v) ? v.mid(1, v.size() - 2) : v;
}

// Quotes a value that reading would otherwise change.
QByteArray storedValue(const QByteArray& value) {
    if (value.isEmpty())
        return value;
    // Example: " a" is stored as "\" a\"", and "\"x\"" as "\"\"x\"\"", which reads back as
    // "\"x\"".
    if (isBlank(value.front()) || isBlank(value.back()) || quotedValue(value))
        return '"' + value + '"';
    return value;
}

} // namespace

void IniFile::load(const QString& path) {
    QFile file(path);
    // Only a file is read: a pipe under the name would hold the program for ever.
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
        fromBytes(file.readAll());
    else
        m_lines.clear();
}

bool IniFile::save(const QString& path, QString* error) const {
    // The file is written for its owner only; error receives the reason on failure.
    return SafeFileWriter::writeFile(path, toBytes(), error, SafeFileWriter::Access::OwnerOnly);
}

void IniFile::fromBytes(const QByteArray& bytes) {
    m_lines.clear();
    m_bom = bytes.startsWith(kBom);
    QString section;
    // Splitting at '\n' and chopping '\r' accepts both LF and CRLF files.
    for (QByteArray raw : bytes.mid(m_bom ? kBom.size() : 0).split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line{raw, {}, {}, {}};
        const QByteArray trimmed = raw.trimmed();
        // Only lines starting with ';' or '#' are comments, so a key cannot start with either.
        const bool comment = trimmed.startsWith(';') || trimmed.startsWith('#');
        // "[a] x" starts section "a"; a '[' without any ']' is read as an ordinary line.
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            // Whatever follows the closing bracket is a comment.
            section = QString::fromUtf8(trimmed.mid(1, trimmed.indexOf(']') - 1)).trimmed();
            line.section = section;
        } else if (!comment && raw.contains('=')) {
            // The key ends at the first '=', so a value may itself contain '='; a line "=x" has an
            // empty key, which findKey never matches.
            const qsizetype eq = raw.indexOf('=');
            line.section = section;
            line.key = QString::fromUtf8(raw.left(eq)).trimmed();
            line.value = readValue(raw.mid(eq + 1));
        } else {
            // Blank and comment lines also carry the current section, which sectionEnd uses.
            line.section = section;
        }
        m_lines.append(line);
    }
    // A file that ends with a line break leaves one empty piece behind.
    if (!m_lines.isEmpty() && m_lines.last().raw.isEmpty() && m_lines.last().key.isEmpty())
        m_lines.removeLast();
}

QByteArray IniFile::toBytes() const {
    QByteArray out = m_bom ? kBom : QByteArray();
    for (const Line& line : m_lines) {
        out += line.raw;
        // Every line gets CRLF, so an LF file is saved with CRLF endings.
        out += "\r\n";
    }
    return out;
}

// The first match wins; keys before any header belong to the empty section.
qsizetype IniFile::findKey(const QString& section, const QString& key) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].key.isEmpty() && sameName(m_lines[i].section, section) &&
            sameName(m_lines[i].key, key))
            return i;
    return -1;
}

qsizetype IniFile::sectionEnd(const QString& section) const {
    // Index after the last non-blank line of the section, so a new key goes before trailing blank
    // lines; -1 when the section is absent.
    qsizetype end = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (sameName(m_lines[i].section, section) && !m_lines[i].raw.trimmed().isEmpty())
            end = i + 1;
    return end;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return findKey(section, key) >= 0;
}

QByteArray IniFile::value(const QString& section, const QString& key,
                          const QByteArray& fallback) const {
    const qsizetype at = findKey(section, key);
    return at < 0 ? fallback : m_lines[at].value;
}

void IniFile::setValue(const QString& section, const QString& key, const QByteArray& value) {
    const qsizetype at = findKey(section, key);
    if (at >= 0) {
        // The key keeps the spelling the file already gives it.
        Line& existing = m_lines[at];
        const QByteArray raw = existing.raw;
        // Keeps everything up to and including '=', including the key's spelling and the spaces
        // around it.
        existing.raw = raw.left(raw.indexOf('=') + 1) + storedValue(value);
        existing.value = value;
        return;
    }
    Line line{key.toUtf8() + '=' + storedValue(value), section, key, value};
    qsizetype end = sectionEnd(section);
    // A missing section is added at the end, after a blank line unless the last line is already
    // blank.
    if (end < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().raw.trimmed().isEmpty())
            m_lines.append(Line{{}, {}, {}, {}});
        m_lines.append(Line{'[' + section.toUtf8() + ']', section, {}, {}});
        end = m_lines.size();
    }
    // Example: lines "[Folders]", "rtf=a", "", "[Windows]" give sectionEnd 2, so "txt=b" goes in
    // before the blank line.
    m_lines.insert(end, line);
}

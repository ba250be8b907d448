/*
 * Cuts decoded text into rows of fields in three ways: at a separator with an optional qualifier,
 * at fixed character widths, or as whole lines. visitDelimited does the delimited scan and hands
 * each finished line to a callback as views into the text, or into strings it built.
 * splitDelimited is that scan with a callback that copies each line into a QStringList. splitFixed
 * recuts the single field of each row from splitLines. lineNumberAt turns a position into the line
 * reported for an unclosed qualifier.
 */
#include "book/io/TextSplitter.h"

#include <utility>

namespace TextSplitter {

int lineNumberAt(QStringView text, qsizetype position) {
    int line = 1;
    for (qsizetype i = 0; i < position && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

int visitDelimited(QStringView text, QChar separator, QChar qualifier, const LineVisitor& line,
                   int* unclosedLine) {
    if (unclosedLine)
        *unclosedLine = 0;
    std::vector<QStringView> fields;
    // Fields with a qualifier are built; a QString keeps its characters where they are when
    // it is moved, so views into the built ones stay valid until the line is handed over.
    std::vector<QString> built;
    QString field;
    const qsizetype n = text.size();
    const QChar* p = text.data();
    int lines = 0;
    qsizetype i = 0;
    // Lines are numbered from 0 as they are handed over; both buffers are emptied after the call
    // because the visitor's views die with them.
    auto handOver = [&] {
        const bool more = line(lines++, fields);
        fields.clear();
        built.clear();
        return more;
    };
    while (i < n) {
        // A qualifier is recognised only at the start of a field; one in the middle stays literal,
        // so a"b is three plain characters.
        if (!qualifier.isNull() && p[i] == qualifier) {
            // A qualified field: up to the closing qualifier, then up to the separator.
            const qsizetype opened = i;
            bool closed = false;
            ++i;
            while (i < n) {
                if (p[i] == qualifier) {
                    // A doubled qualifier inside the field is one literal qualifier: "a""b" gives
                    // a"b.
                    if (i + 1 < n && p[i + 1] == qualifier) {
                        field += qualifier;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += p[i++];
            }
            // Without unclosedLine, an unclosed field simply takes the rest of the text; with it,
            // only the lines already handed over reach the caller.
            if (!closed && unclosedLine) {
                *unclosedLine = lineNumberAt(text, opened);
                return lines;
            }
        }
        // The unqualified part: a run without separator or line break, taken whole.
        const qsizetype start = i;
        while (i < n && p[i] != separator && p[i] != '\n' && p[i] != '\r')
            ++i;
        // Unqualified fields and empty qualified ones stay views into the text; only fields with
        // qualified content are built.
        if (field.isEmpty()) {
            fields.push_back(text.mid(start, i - start));
        } else {
            built.push_back(std::move(field.append(text.mid(start, i - start))));
            fields.push_back(built.back());
            field = QString();
        }
        if (i >= n)
            break;
        if (p[i] == separator) {
            ++i;
            // A separator as the text's last character still ends a field, so "a," gives two
            // fields, the second one empty.
            if (i == n)
                fields.emplace_back();
            continue;
        }
        // CR LF is taken as one break.
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        ++i;
        if (!handOver())
            return lines;
    }
    // This hands over a last line that has no break; a text ending in a break leaves fields empty
    // here, so no empty row is added.
    if (!fields.empty())
        handOver();
    return lines;
}

Rows splitDelimited(QStringView text, QChar separator, QChar qualifier, int* unclosedLine) {
    Rows rows;
    visitDelimited(
        text, separator, qualifier,
        [&](int, const std::vector<QStringView>& fields) {
            QStringList row;
            // The views are copied because they live only during the callback.
            row.reserve(qsizetype(fields.size()));
            for (const QStringView f : fields)
                row.append(f.toString());
            rows.append(std::move(row));
            return true;
        },
        unclosedLine);
    return rows;
}

Rows splitLines(QStringView text) {
    Rows rows;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        // Consecutive breaks give empty rows, while CR LF counts as one break.
        rows.append(QStringList{text.mid(start, i - start).toString()});
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        rows.append(QStringList{text.mid(start).toString()});
    return rows;
}

Rows splitFixed(QStringView text, const QList<int>& widths) {
    // Each row from splitLines holds one field, so first() is the whole line.
    Rows rows = splitLines(text);
    for (QStringList& row : rows) {
        const QString line = row.first();
        row.clear();
        qsizetype at = 0;
        for (const int w : widths) {
            // A short line gets fewer fields rather than empty trailing ones.
            if (at >= line.size())
                break;
            // Widths below 1 count as 1 so the position always moves. Example: widths {3, 2} on
            // "abcdefg" give "abc" and "de", and the leftover makes "fg".
            row.append(line.mid(at, qMax(w, 1)).trimmed());
            at += qMax(w, 1);
        }
        if (at < line.size())
            row.append(line.mid(at).trimmed());
    }
    return rows;
}

} // namespace TextSplitter

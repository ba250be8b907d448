/*
 * Reads a dBase file into a scratch workbook and swaps it into the preview only after every record
 * has been written, so any failure leaves the preview as it was. Fields are filtered by type
 * first; the kept fields go to columns 1, 2, … in file order, so column j+1 holds field fields[j].
 * A DbfError from opening or reading is reported as an unknown format. A file too large for the
 * table is refused without setting unknownFormat.
 */
#include "import/DbfPreview.h"

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "book/format/DateSerial.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

#include <QDate>

namespace DbfPreview {

// error must point somewhere, because every failure writes to it; unknownFormat may be null.
bool read(const QString& path, Workbook& preview, QString* error, bool* unknownFormat) {
    Workbook fresh;
    try {
        DbfTable t = DbfTable::open(path);
        QList<int> fields;
        for (int i = 0; i < t.fieldCount(); ++i)
            if (QByteArrayView("CMLNFID").contains(t.field(i).type))
                fields.append(i);
        // This is checked before any cell is written, and only kept fields count as columns.
        if (fields.size() > kMaxCols || t.recordCount() > kMaxRows) {
            *error = QStringLiteral("Файл \"%1\" больше, чем вмещает таблица").arg(path);
            return false;
        }
        Sheet& s = fresh.sheet(1);
        for (int j = 0; j < fields.size(); ++j)
            s.setColHeading(j + 1, t.field(fields[j]).name);
        fresh.beginUpdate();
        int row = 0;
        // first and next report whether a record is current, and eof is also checked. Each record
        // takes a row, even one that writes no cells.
        for (bool more = t.first(); more && !t.eof(); more = t.next()) {
            ++row;
            for (int j = 0; j < fields.size(); ++j) {
                const DbfField& f = t.field(fields[j]);
                const QString text = t.text(fields[j]).trimmed();
                // A blank field leaves its cell empty, whatever the field type.
                if (text.isEmpty())
                    continue;
                switch (f.type) {
                case 'L':
                    fresh.setText(1, row, j + 1,
                                  QStringLiteral("TtYy").contains(text[0]) ? QStringLiteral("T")
                                                                           : QStringLiteral("F"));
                    break;
                case 'D': {
                    const QDate d = t.value(fields[j]).toDate();
                    // An unreadable date leaves the cell blank instead of writing text.
                    if (d.isValid()) {
                        fresh.setNumber(1, row, j + 1, DateSerial::fromDate(d));
                        fresh.setNumberFormat(1, CellRange::cell(row, j + 1),
                                              QStringLiteral("dd.mm.yyyy"));
                    }
                    break;
                }
                case 'N':
                case 'F':
                case 'I':
                    fresh.setNumber(1, row, j + 1, t.number(fields[j]));
                    break;
                default:
                    // Character and memo fields keep their untrimmed text; the trimmed copy above
                    // only decides whether the field is blank.
                    fresh.setText(1, row, j + 1, t.text(fields[j]));
                }
            }
        }
        fresh.endUpdate();
    } catch (const DbfError& e) {
        *error = e.message();
        if (unknownFormat)
            *unknownFormat = true;
        return false;
    }
    preview.swapContents(fresh);
    return true;
}

} // namespace DbfPreview

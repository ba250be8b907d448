#pragma once

#include "book/model/CellAddress.h"
#include "book/model/CellFormat.h"
#include "book/model/CellValue.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QXmlStreamReader;
class Workbook;
class Sheet;

// Fills a fresh workbook from a spreadsheet package. Cells go straight into the sheets'
// stores with the file's style number; when a sheet is done its styles become workbook
// formats, the most used font becoming the sheet's default. Formulas are compiled once
// every sheet exists; one that our engine cannot read keeps the value the file stored.
// Every position and count is checked before it is used: the first problem is kept and
// everything after it is ignored, for the reader to refuse the file.
class SpreadsheetFill {
public:
    explicit SpreadsheetFill(Workbook& book);

    // A new sheet at the end (the workbook's first sheet is reused); 0 on a problem.
    int addSheet(const QString& name);
    // The sheet being filled; styles index `styles` given to finishSheet.
    void beginSheet(int sheet);

    // Rows and columns count from 1. A cell outside the sheet is a problem when it holds
    // something, and silently dropped when it only carries a style.
    void number(int row, int col, double value, int style);
    // A TRUE/FALSE constant: 1 or 0, shown as LibreOffice shows it unless its style has a
    // number format of its own.
    void boolean(int row, int col, bool value, int style);
    void text(int row, int col, const QString& value, int style);
    void styleOnly(int row, int col, int style);
    // `textRow`, `textCol`: the cell the text is written for when it is another one (the
    // first cell of a formula shared by a range); its relative references move from there.
    void formula(int row, int col, const QString& formula, const CellValue& cached, int style,
                 int textRow = 0, int textCol = 0);

    // A column width as spreadsheet files give it (characters of the default font's digit,
    // padding included) in our units.
    static int columnWidth(double chars);

    // A merged range, clipped to the sheet; one outside it is dropped.
    void merge(const CellRange& range);

    // Styles used on the sheet become workbook formats.
    void finishSheet(const std::vector<CellFormat>& styles);
    // Compiles the formulas and computes what needs it.
    void finish();
    void setActive(int sheet);

    // A sheet larger than ours is cut to our limits; the rest of the workbook still reads.
    // Noted once per sheet in warnings().
    void cutSheet();
    const QStringList& warnings() const { return m_warnings; }

    // False, with the problem noted, when the file has more sheets than a workbook takes.
    bool sheetsWithinLimit(qsizetype count);
    // A file without a sheet of cells (none at all, or charts and dialogs only).
    void failWithoutSheets();
    // `tooLarge`: the file passes a limit rather than being malformed.
    void fail(const QString& problem, bool tooLarge = false);
    // XML a package part could not be read as: the reader's words, and where it stopped
    // when `atLine`.
    void failBadXml(const QString& part, const QXmlStreamReader& x, bool atLine = true);
    // A damaged part explains whatever else went wrong while it was read.
    void failDamaged(const QString& damage);
    bool failed() const { return !m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }
    bool tooLarge() const { return m_tooLarge; }
    Sheet& sheet();

private:
    struct PendingFormula {
        int sheet;
        int row;
        int col;
        QString text;
        CellValue cached;
        int textRow;
        int textCol;
    };
    struct Cell* slot(int row, int col, bool content);

    Workbook& m_book;
    int m_sheet = 0;
    qint64 m_cells = 0;
    int m_merges = 0; // on the sheet being filled
    std::vector<PendingFormula> m_formulas;
    std::vector<std::pair<int, int>> m_booleans; // row, column on the sheet being filled
    QStringList m_warnings;
    int m_cutSheet = 0; // the last sheet noted as cut
    QString m_problem;
    bool m_tooLarge = false;
};

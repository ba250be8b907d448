#pragma once

#include "book/model/CellFormat.h"

#include <QHash>
#include <QString>

#include <vector>

class BiffRecord;

// The cell formats of a legacy .xls: FONT, FORMAT and XF records of the workbook globals,
// each XF as one of our formats (number format, font, alignment, protection). Cells name
// an XF by its position among all of them.
class XlsStyles {
public:
    // `codepage` is read when each record is, for BIFF5's byte strings.
    XlsStyles(bool biff8, const int& codepage) : m_biff8(biff8), m_codepage(codepage) {}

    void font(BiffRecord& r);
    void format(BiffRecord& r);
    void xf(BiffRecord& r);

    // In XF order; one plain format when the file has none.
    std::vector<CellFormat> formats() const;

private:
    QString text(BiffRecord& r, bool shortCount);

    struct Xf {
        int font;
        int numFmt;
        quint8 align;
        bool locked;
    };
    bool m_biff8;
    const int& m_codepage;
    std::vector<CellFont> m_fonts;
    QHash<int, QString> m_numFmts;
    std::vector<Xf> m_xfs;
};

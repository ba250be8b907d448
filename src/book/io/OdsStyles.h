#pragma once

#include "model/CellFormat.h"

#include <QHash>
#include <QString>

#include <vector>

class QXmlStreamReader;

// The styles of an OpenDocument spreadsheet, from styles.xml and from the automatic styles
// of content.xml: cell styles as our formats, column widths and row heights.
class OdsStyles {
public:
    OdsStyles();

    // Reads the children of a styles container (office:styles, office:automatic-styles or
    // office:font-face-decls) up to its end element.
    void readContainer(QXmlStreamReader& x);

    // The index in formats() of a cell style, 0 (the default style) when unknown.
    int cellStyle(const QString& name) const { return m_cellIndex.value(name, 0); }
    const std::vector<CellFormat>& formats() const { return m_formats; }
    // Column width in 1/256 character, row height in twips; -1 when the style sets none.
    int columnWidth(const QString& name) const { return m_widths.value(name, -1); }
    int rowHeight(const QString& name) const { return m_heights.value(name, -1); }

    // "2.258cm", "0.5in", "12pt" … in points; negative when it is no length.
    static double points(QStringView length);

private:
    void readStyle(QXmlStreamReader& x);
    void readNumberStyle(QXmlStreamReader& x);

    std::vector<CellFormat> m_formats;
    QHash<QString, int> m_cellIndex;
    QHash<QString, QString> m_fontFaces;
    QHash<QString, QString> m_numberCodes;
    QHash<QString, int> m_widths;
    QHash<QString, int> m_heights;
};

#pragma once

#include "book/model/CellFormat.h"

#include <QHash>
#include <QString>

#include <unordered_map>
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

    // The index in formats() of a cell style, 0 (the default style) when unknown. Names are
    // looked up as the reader's views, without a string made per cell.
    int cellStyle(QStringView name) const { return find(m_cellIndex, name, 0); }
    const std::vector<CellFormat>& formats() const { return m_formats; }
    // Column width in 1/256 character, row height in twips; -1 when the style sets none.
    int columnWidth(QStringView name) const { return find(m_widths, name, -1); }
    int rowHeight(QStringView name) const { return find(m_heights, name, -1); }

    // "2.258cm", "0.5in", "12pt" … in points; negative when it is no length.
    static double points(QStringView length);

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(QStringView s) const noexcept { return qHash(s); }
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    using ByName = std::unordered_map<QString, int, NameHash, NameEqual>;

    static int find(const ByName& map, QStringView name, int absent) {
        const auto it = map.find(name);
        return it == map.end() ? absent : it->second;
    }

    void readStyle(QXmlStreamReader& x);
    void readNumberStyle(QXmlStreamReader& x);

    std::vector<CellFormat> m_formats;
    ByName m_cellIndex;
    QHash<QString, QString> m_fontFaces;
    QHash<QString, QString> m_numberCodes;
    ByName m_widths;
    ByName m_heights;
};

/*
 * Mirrors the active sheet's drop-down objects as combo boxes on the control's viewport, one per
 * object id. sync creates, refreshes and removes boxes to match the sheet, then calls place, which
 * sets their geometry from the sheet layout. A choice made in a box comes back through chosen,
 * which stores it in the sheet as a 1-based selection and announces it through the control's
 * signals.
 */
#include "book/view/DropDownLayer.h"

#include "book/view/TBook.h"

#include <QComboBox>

DropDownLayer::DropDownLayer(TBook* view) : QObject(view), m_view(view) {}

QComboBox* DropDownLayer::box(int objectId) const {
    // Null when the active sheet has no box for that id.
    return m_boxes.value(objectId);
}

void DropDownLayer::sync() {
    const Sheet& sheet = m_view->workbook().activeSheet();
    // A change of sheet discards every box, because ids are matched only within one sheet.
    if (int(sheet.id()) != m_sheetId) {
        for (auto& b : m_boxes)
            if (b)
                b->deleteLater();
        m_boxes.clear();
        m_sheetId = int(sheet.id());
    }
    QSet<int> present;
    for (const DropDownObject& o : sheet.objects()) {
        present.insert(o.id);
        QComboBox* b = m_boxes.value(o.id);
        if (!b) {
            b = new QComboBox(m_view->viewport());
            b->setFocusPolicy(Qt::ClickFocus);
            const int id = o.id;
            connect(b, &QComboBox::activated, this, [this, id](int index) { chosen(id, index); });
            m_boxes.insert(o.id, b);
        }
        // Signals are blocked while items and the index are set, so refreshing from the model does
        // not report a choice back.
        const QSignalBlocker block(b);
        const QStringList items = o.itemList();
        // The list is rebuilt only when its count or some item text differs.
        bool same = b->count() == items.size();
        for (int i = 0; same && i < items.size(); ++i)
            same = b->itemText(i) == items[i];
        if (!same) {
            b->clear();
            b->addItems(items);
        }
        // The model counts selections from 1. A selection of 0 becomes index -1, which shows no
        // item.
        b->setCurrentIndex(o.selected - 1);
        b->setObjectName(o.name);
    }
    // Boxes whose object has left the sheet are scheduled for deletion and dropped from the map.
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        if (!present.contains(it.key())) {
            if (it.value())
                it.value()->deleteLater();
            it = m_boxes.erase(it);
        } else {
            ++it;
        }
    }
    place();
}

void DropDownLayer::place() {
    const Sheet& sheet = m_view->workbook().activeSheet();
    const SheetLayout& l = m_view->layout();
    for (const DropDownObject& o : sheet.objects()) {
        QComboBox* b = m_boxes.value(o.id);
        if (!b)
            continue;
        const QRect rect = l.rangeRect(o.position);
        // A box whose cells scrolled under the frozen lines or off the screen is hidden.
        const int top = o.position.row1 > l.frozenRows() ? l.scrollTop() : l.origin().y();
        const int left = o.position.col1 > l.frozenCols() ? l.scrollLeft() : l.origin().x();
        const bool shown = rect.width() > 0 && rect.height() > 0 && rect.top() >= top &&
                           rect.left() >= left && rect.top() < m_view->viewport()->height() &&
                           rect.left() < m_view->viewport()->width();
        // Each box is one pixel short of its range on the right and bottom, and it gets its
        // geometry even when hidden.
        b->setGeometry(rect.adjusted(0, 0, -1, -1));
        b->setVisible(shown);
    }
}

void DropDownLayer::chosen(int objectId, int index) {
    Sheet& sheet = m_view->workbook().activeSheet();
    const DropDownObject* o = sheet.object(objectId);
    // Choosing the item already selected changes nothing and sends no signals.
    if (!o || o->selected == index + 1)
        return;
    // The name is copied before the sheet changes, so the signal does not read through `o`
    // afterwards.
    const QString name = o->name;
    sheet.setObjectSelected(objectId, index + 1);
    emit m_view->OnObjValueChanged(name, objectId);
    emit m_view->OnModified();
}

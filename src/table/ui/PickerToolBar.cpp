/*
 * Tool bar helpers for pickers: one adds a named action whose tooltip repeats its text, the other
 * widens a picker to its tool bar plus the layout margins.
 */
#include "table/ui/PickerToolBar.h"

#include <QAction>
#include <QLayout>
#include <QToolBar>

void FitToToolBar(QWidget* picker, QToolBar* bar) {
    const QMargins m = picker->layout() ? picker->layout()->contentsMargins() : QMargins();
    const int wanted = bar->sizeHint().width() + m.left() + m.right();
    if (picker->width() < wanted)
        picker->resize(wanted, picker->height());
}

QAction* AddPickerAction(QToolBar* bar, const char* name, const QString& hint) {
    QAction* a = bar->addAction(hint);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    return a;
}

/*
 * Builds dialog button rows, with an optional widget on the left, a stretch, then the buttons in
 * the given order, and push buttons carrying an object name and a default flag.
 */
#include "editor/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons, QWidget* left) {
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch();
    for (QWidget* b : buttons)
        row->addWidget(b);
    return row;
}

QPushButton* NamedButton(const QString& caption, const char* name, QWidget* parent,
                         bool isDefault) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefault(isDefault);
    return b;
}

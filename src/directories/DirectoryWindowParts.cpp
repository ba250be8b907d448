#include "DirectoryWindowParts.h"

#include "StandardIcon.h"
#include "TfmProtocol.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace DirectoryWindowParts {

QMenu* operationsMenu(QWidget* window, QVBoxLayout* layout) {
    auto* bar = new QMenuBar(window);
    layout->setMenuBar(bar);
    return bar->addMenu(QStringLiteral("Операции"));
}

QAction* addItem(QMenu* menu, const QString& caption, const QKeySequence& key) {
    QAction* a = menu->addAction(caption);
    a->setShortcut(key);
    return a;
}

QToolButton* addToolButton(QWidget* panel, const QString& hint, QStyle::StandardPixmap pixmap) {
    auto* b = new QToolButton(panel);
    b->setToolTip(hint);
    b->setIcon(StandardIcon(*b, pixmap, b->iconSize()));
    b->setAutoRaise(true);
    panel->layout()->addWidget(b);
    return b;
}

RecodingProtocol::Shower protocolShower(Prompter& prompter, QWidget* window) {
    return [&prompter, window](const QString& caption, const QString& text) {
        TfmProtocol protocol(prompter, window);
        ProtocolText p;
        p.start(caption, text);
        protocol.setProtocol(p);
        protocol.exec();
    };
}

} // namespace DirectoryWindowParts

/*
 * Lists the aggregation directories from CompositionController as a check list. Checking an item
 * attaches that directory to the objects directory, editing an item's text renames the directory,
 * and the line edit holds the objects directory's name. m_filling keeps itemChanged from reacting
 * to changes the code makes itself. The name is passed to the controller's close whenever the
 * dialog ends, and run returns the controller's flags so the caller knows what to renew.
 */
#include "directories/TfmKisObj0.h"

#include "help/HelpContexts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmKisObj0::TfmKisObj0(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : DirectoryWindow(QStringLiteral("fmKisObj0"), HelpContexts::Composition, QSize(440, 420),
                      parent),
      m_controller(dm, prompter) {
    setWindowTitle(QStringLiteral("Состав  справочников  объектов"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Справочники  независимых  объектов"), this));
    clbAgr = new QListWidget(this);
    clbAgr->setObjectName(QStringLiteral("clbAgr"));
    // Names can be edited only with the platform's edit key or through the editItem call in
    // addDirectory.
    clbAgr->setEditTriggers(QAbstractItemView::EditKeyPressed);
    layout->addWidget(clbAgr, 1);
    bAddAgr = new QPushButton(QStringLiteral("Добавить"), this);
    bAddAgr->setObjectName(QStringLiteral("bAddAgr"));
    bAddAgr->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(bAddAgr);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Справочник подчиненных объектов"), this));
    edNameElm = new QLineEdit(this);
    edNameElm->setObjectName(QStringLiteral("edNameElm"));
    edNameElm->setMaxLength(50);
    layout->addWidget(edNameElm);
    connect(bAddAgr, &QPushButton::clicked, this, [this] { addDirectory(); });
    // itemChanged fires for both a check change and a text change; the handler tells them apart.
    connect(clbAgr, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { itemChanged(item); });
    edNameElm->installEventFilter(this);
    // The controller must be loaded before fill reads its names and attachments.
    m_controller.load();
    fill();
    edNameElm->setText(m_controller.objectsName().trimmed());
}

void TfmKisObj0::fill() {
    // Creating items and setting their check state emits itemChanged, which this flag makes the
    // handler ignore.
    m_filling = true;
    clbAgr->clear();
    for (int i = 0; i < m_controller.names().size(); ++i) {
        auto* item = new QListWidgetItem(m_controller.names()[i].trimmed(), clbAgr);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(m_controller.attached(i) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    edNameElm->setEnabled(m_controller.objectsEnabled());
    // The first directory becomes current, or focus goes to Add when the list is empty.
    if (clbAgr->count() > 0)
        clbAgr->setCurrentRow(0);
    else
        bAddAgr->setFocus();
}

void TfmKisObj0::itemChanged(QListWidgetItem* item) {
    if (m_filling)
        return;
    const int position = clbAgr->row(item);
    const bool checked = item->checkState() == Qt::Checked;
    m_filling = true;
    // A refused attach or detach puts the mark back to the controller's state; m_filling stops
    // that from re-entering this handler.
    if (checked != m_controller.attached(position)) {
        if (!m_controller.setAttached(position, checked))
            item->setCheckState(m_controller.attached(position) ? Qt::Checked : Qt::Unchecked);
        edNameElm->setEnabled(m_controller.objectsEnabled());
    } else if (item->text() != m_controller.names().value(position).trimmed()) {
        m_controller.rename(position, item->text());
        item->setText(m_controller.names().value(position).trimmed());
    }
    m_filling = false;
}

void TfmKisObj0::addDirectory() {
    // The list is rebuilt even when no position is returned (negative).
    const int position = m_controller.addDirectory();
    fill();
    if (position < 0)
        return;
    clbAgr->setCurrentRow(position);
    clbAgr->editItem(clbAgr->item(position));
}

void TfmKisObj0::done(int result) {
    // Runs on both accept and reject, so the trimmed name is always handed to the controller.
    m_controller.close(edNameElm->text().trimmed());
    QDialog::done(result);
}

TfmKisObj0::Outcome TfmKisObj0::run(TdmMSSQL& dm, Prompter& prompter, QWidget* parent) {
    TfmKisObj0 dialog(dm, prompter, parent);
    dialog.exec();
    // The flags are read after exec, while the dialog still exists.
    return {dialog.controller().directoriesAdded(), dialog.controller().objectsLayoutChanged()};
}

bool TfmKisObj0::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edNameElm && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the name box moves focus to Add instead of closing the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bAddAgr->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

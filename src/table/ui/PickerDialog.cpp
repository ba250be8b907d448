/*
 * Builds the frame shared by the directory pickers: the constructor makes the tool bar led by the
 * transfer command, subclasses add commands and then call layOut, and transfer hands the choice to
 * the set callback, accepting the dialog only when the callback agrees.
 */
#include "table/ui/PickerDialog.h"
#include "table/ui/PickerToolBar.h"

#include "help/HelpKey.h"

#include <QToolBar>
#include <QVBoxLayout>

PickerDialog::PickerDialog(int helpContext, const char* name, const QString& caption,
                           QWidget* parent)
    : QDialog(parent) {
    SetHelpContext(this, helpContext);
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    m_bar = new QToolBar(this);
    // The main command first: it stays in sight however narrow the window.
    SBtable = addCommand("SBtable", QStringLiteral("Перенести в таблицу"));
}

QAction* PickerDialog::addCommand(const char* name, const QString& hint) {
    return AddPickerAction(m_bar, name, hint);
}

void PickerDialog::layOut(std::initializer_list<std::pair<QWidget*, int>> widgets, int width,
                          int height) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    for (const auto& [widget, stretch] : widgets)
        layout->addWidget(widget, stretch);
    resize(width, height);
    // Runs after resize so the tool bar's width can only widen the requested size, never narrow
    // it; commands added later are not counted.
    FitToToolBar(this, m_bar);
}

bool PickerDialog::transfer(const QList<PickedEntry>& chosen) {
    if (!m_transfer || !m_transfer(chosen))
        return false;
    accept();
    return true;
}

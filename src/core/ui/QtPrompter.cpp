/*
 * Implements the prompter's dialogs with Qt message boxes, input dialogs and FileDialog::run().
 * Texts get \n line ends, and an empty caption becomes the application's display name. File
 * filters given as description|patterns pairs are turned into Qt's filter strings. Each file
 * dialog starts in the folder that DesktopMemory::startFolder returns, and the result is then
 * passed to DesktopMemory::chosen.
 */
#include "core/ui/QtPrompter.h"

#include "core/DesktopMemory.h"
#include "core/ui/FileDialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString captionOr(const QString& caption) {
    // An empty caption is replaced by the application's display name.
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

// PromptIcon::None, and any value not listed, gives a box without an icon.
QMessageBox::Icon qtIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Any value not listed gives NoButton, which leaves the box without a default button.
QMessageBox::StandardButton qtButton(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

} // namespace

QString ScreenText(const QString& text) {
    // Only "\r\n" pairs are changed; a lone \r stays as it is.
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

QString QtFileFilter(const QString& filter) {
    // Pieces are taken two at a time, a description and its patterns, and the semicolons between
    // patterns become spaces. For example, "Text|*.txt;*.csv|All|*.*" becomes "Text (*.txt
    // *.csv);;All (*.*)". A trailing odd piece is dropped, and a filter with no pair at all is
    // returned unchanged.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

void QtPrompter::message(const QString& text, const QString& caption, PromptIcon icon) {
    // The box is modal and offers only Ok.
    QMessageBox box(qtIcon(icon), captionOr(caption), ScreenText(text), QMessageBox::Ok, m_parent);
    box.exec();
}

Answer QtPrompter::ask(const QString& text, QuestionButtons buttons, Answer defaultButton,
                       const QString& caption) {
    // The buttons come from the requested set, and defaultButton is mapped through qtButton.
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case QuestionButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case QuestionButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case QuestionButtons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(QMessageBox::Question, captionOr(caption), ScreenText(text), set, m_parent);
    box.setDefaultButton(qtButton(defaultButton));
    // Any other result, including closing the box, is reported as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return Answer::Cancel;
    }
}

// File dialogs start where the user last took or put a file of the same kind.
QString QtPrompter::openFileName(const QString& caption, const QString& folder,
                                 const QString& filter) {
    const QString path =
        FileDialog::run(m_parent, QFileDialog::AcceptOpen, caption,
                        DesktopMemory::startFolder(folder, filter), QtFileFilter(filter));
    // chosen() is called even on cancel, and then the path is empty.
    DesktopMemory::chosen(filter, path);
    return path;
}

QString QtPrompter::openTypedFileName(const QString& caption, const QString& folder,
                                      const QString& filter, int* chosenType) {
    const QString qtFilter = QtFileFilter(filter);
    QString selected;
    const QString path =
        FileDialog::run(m_parent, QFileDialog::AcceptOpen, caption,
                        DesktopMemory::startFolder(folder, filter), qtFilter, &selected);
    *chosenType = int(qtFilter.split(QStringLiteral(";;")).indexOf(selected));
    DesktopMemory::chosen(filter, path);
    return path;
}

QString QtPrompter::saveFileName(const QString& caption, const QString& folder,
                                 const QString& filter) {
    const QString path =
        FileDialog::run(m_parent, QFileDialog::AcceptSave, caption,
                        DesktopMemory::startFolder(folder, filter), QtFileFilter(filter));
    DesktopMemory::chosen(filter, path);
    return path;
}

QString QtPrompter::saveFileNameUnconfirmed(const QString& caption, const QString& folder,
                                            const QString& filter) {
    // This reuses saveTypedFileName, which turns off the overwrite question, and discards the
    // type.
    int type = -1;
    return saveTypedFileName(caption, folder, filter, &type);
}

QString QtPrompter::saveTypedFileName(const QString& caption, const QString& folder,
                                      const QString& filter, int* chosenType) {
    const QString qtFilter = QtFileFilter(filter);
    QString selected;
    // DontConfirmOverwrite lets an existing file be picked without Qt asking about replacing it.
    const QString path = FileDialog::run(m_parent, QFileDialog::AcceptSave, caption,
                                         DesktopMemory::startFolder(folder, filter), qtFilter,
                                         &selected, QFileDialog::DontConfirmOverwrite);
    *chosenType = int(qtFilter.split(QStringLiteral(";;")).indexOf(selected));
    DesktopMemory::chosen(filter, path);
    return path;
}

int QtPrompter::choose(const QString& caption, const QStringList& items, int current) {
    bool ok = false;
    // The list is not editable, and current is the entry selected at the start.
    const QString picked =
        QInputDialog::getItem(m_parent, captionOr(caption), QString(), items, current, false, &ok);
    // The index is found by text, so with duplicate items the first match is returned; a cancel
    // gives -1.
    return ok ? int(items.indexOf(picked)) : -1;
}

bool QtPrompter::inputText(const QString& caption, const QString& label, QString& text) {
    bool ok = false;
    const QString entered =
        QInputDialog::getText(m_parent, captionOr(caption), label, QLineEdit::Normal, text, &ok);
    // On cancel, text keeps the value it came with.
    if (ok)
        text = entered;
    return ok;
}

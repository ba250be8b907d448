#pragma once

#include <QFileDialog>

// Qt's own file dialog in Russian throughout: Qt 6's Russian texts miss the kinds of
// entries ("Folder", "txt File"), and sizes follow the system locale, which is "KiB" under
// LANG=C. The dialog shows its sizes and kinds in our words instead.
namespace FileDialog {

// Sets up a dialog made by the caller to open or save (acceptMode) with our columns.
void prepare(QFileDialog& dialog, QFileDialog::AcceptMode acceptMode);
// The chosen file, or empty when cancelled; the dialog starts in folder with Qt's filter
// string, and *selectedFilter gets the filter in use.
QString run(QWidget* parent, QFileDialog::AcceptMode acceptMode, const QString& caption,
            const QString& folder, const QString& filter, QString* selectedFilter = nullptr,
            QFileDialog::Options options = {});
// "12 байт", "3,4 КБ", "1,2 МБ": a file's size as the dialog shows it.
QString sizeText(qint64 bytes);

} // namespace FileDialog

/*
 * Gives Qt's own file dialog Russian Size and Kind columns by putting an identity proxy model over
 * its file system model. run() builds a dialog and passes it to prepare(), which sets the open or
 * save mode and installs the proxy. The proxy's data() formats sizes through sizeText().
 */
#include "core/ui/FileDialog.h"

#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The order of QFileSystemModel's columns; only Size and Kind are rewritten.
enum Column { Name, Size, Kind, Date };

class RussianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Every other role or column, and any source model that is not a QFileSystemModel, passes
        // through unchanged.
        if (role != Qt::DisplayRole || !files ||
            (index.column() != Column::Size && index.column() != Column::Kind))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == Column::Size)
            return info.isDir() ? QString() : FileDialog::sizeText(info.size());
        if (info.isDir())
            return QStringLiteral("Папка");
        const QString suffix = info.suffix();
        // The kind is the suffix after "Файл", for example "Файл txt", or "Файл" alone when the
        // name has no suffix.
        return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл %1").arg(suffix);
    }
};

} // namespace

namespace FileDialog {

// Sizes from 1024 bytes up are divided down into units. For example, 3500 bytes is 3.418 КБ, shown
// with one decimal as "3,4 КБ". And 5000000 bytes is 4882.8 КБ, which is divided again to 4.77 and
// shown as "4,8 МБ".
QString sizeText(qint64 bytes) {
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    if (bytes < 1024)
        return QStringLiteral("%1 байт").arg(bytes);
    double value = double(bytes) / 1024;
    int unit = 0;
    // unit stops at 3, so any larger size stays in terabytes.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // A fixed Russian locale gives the decimal comma whatever the system locale is.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Values below 10 keep one decimal and larger ones none, so 12.6 is shown as "13".
    return russian.toString(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') +
           QString::fromUtf8(units[unit]);
}

void prepare(QFileDialog& dialog, QFileDialog::AcceptMode acceptMode) {
    // Our own columns need Qt's dialog, not the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(acceptMode);
    // Opening accepts only an existing file; saving accepts any name.
    dialog.setFileMode(acceptMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
    // The proxy is parented to the dialog and is deleted with it.
    dialog.setProxyModel(new RussianFileColumns(&dialog));
}

QString run(QWidget* parent, QFileDialog::AcceptMode acceptMode, const QString& caption,
            const QString& folder, const QString& filter, QString* selectedFilter,
            QFileDialog::Options options) {
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setOptions(options);
    prepare(dialog, acceptMode);
    // An empty selectedFilter leaves Qt's first filter selected.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    // On cancel, or when nothing was selected, the result is empty and *selectedFilter is left as
    // it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

} // namespace FileDialog

/*
 * Keeps per-user folder and window memory in an INI file through IniFile. Each read loads the
 * whole file again, and each write loads it, changes one key and saves it only if the value
 * differs. Folders are stored percent-encoded and window geometry as Base64. The static
 * startFolder and chosen go through the instance set by setCurrent, and do nothing extra when none
 * is set.
 */
#include "core/DesktopMemory.h"

#include "core/AppContext.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Not owned: the caller keeps the installed object alive while it is current.
DesktopMemory* g_current = nullptr;

const QString kFolders = QStringLiteral("Folders");
const QString kWindows = QStringLiteral("Windows");

} // namespace

DesktopMemory* DesktopMemory::current() {
    return g_current;
}

void DesktopMemory::setCurrent(DesktopMemory* memory) {
    g_current = memory;
}

// Example: "Text (*.TXT)|*.txt|Rich (*.rtf)" gives txt once after lower-casing, then rtf, and
// sorting makes "rtf,txt".
QString DesktopMemory::kindOf(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    QStringList extensions;
    for (auto it = pattern.globalMatch(filter); it.hasNext();) {
        const QString ext = it.next().captured(1).toLower();
        if (!extensions.contains(ext))
            extensions << ext;
    }
    std::sort(extensions.begin(), extensions.end());
    return extensions.isEmpty() ? QStringLiteral("*") : extensions.join(QLatin1Char(','));
}

QByteArray DesktopMemory::read(const QString& section, const QString& key) const {
    // The file is loaded on every read; a missing file reads as empty.
    IniFile ini;
    ini.load(m_path);
    return ini.value(section, key);
}

void DesktopMemory::write(const QString& section, const QString& key, const QByteArray& value) {
    IniFile ini;
    ini.load(m_path);
    // Leaves the file untouched when nothing changed.
    if (ini.value(section, key) == value)
        return;
    ini.setValue(section, key, value);
    // A place not kept is no loss worth a message.
    ini.save(m_path);
}

QString DesktopMemory::folder(const QString& kind) const {
    // Percent-encoded UTF-8: any path survives a file read as Windows-1251.
    const QString folder =
        QString::fromUtf8(QByteArray::fromPercentEncoding(read(kFolders, kind)));
    // A remembered folder that no longer exists counts as unknown.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void DesktopMemory::rememberFile(const QString& kind, const QString& filePath) {
    if (filePath.isEmpty())
        return;
    // Only the folder is kept; '/' and ':' stay readable in the file.
    write(kFolders, kind, QFileInfo(filePath).absolutePath().toUtf8().toPercentEncoding("/:"));
}

QByteArray DesktopMemory::place(const QString& window) const {
    return QByteArray::fromBase64(read(kWindows, window));
}

void DesktopMemory::rememberPlace(const QString& window, const QByteArray& geometry) {
    write(kWindows, window, geometry.toBase64());
}

QString DesktopMemory::startFolder(const QString& callerFolder, const QString& filter) {
    // QDir comparison treats different spellings of the same folder as equal, so a caller passing
    // the program folder still gets the remembered one.
    const bool own = !callerFolder.isEmpty() &&
                     QDir(callerFolder) != QDir(AppContext::programFolder());
    if (own || !g_current)
        return callerFolder;
    const QString last = g_current->folder(kindOf(filter));
    return last.isEmpty() ? callerFolder : last;
}

void DesktopMemory::chosen(const QString& filter, const QString& filePath) {
    if (g_current && !filePath.isEmpty())
        g_current->rememberFile(kindOf(filter), filePath);
}

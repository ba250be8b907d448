/*
 * Keeps process-wide start-up values in file-local variables and works out where settings and data
 * live. A folder set by setProgramFolder overrides both the executable's folder and the portable
 * check.
 */
#include "core/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {
QString folderOverride;
ConnectionSettings currentSettings;
bool continueFlag = true;
QChar systemSeparator = u'.';

// The program's own sub-folder of a per-user standard location.
QString userFolder(QStandardPaths::StandardLocation kind) {
    return QDir(QStandardPaths::writableLocation(kind)).filePath(QStringLiteral("zemrak"));
}
} // namespace

SettingsPlaces SettingsPlacesFor(const QString& programFolder) {
    const QString beside = ZemrakConfig::pathIn(programFolder);
    if (QFileInfo::exists(beside))
        return {beside, programFolder, true};
    return {ZemrakConfig::pathIn(userFolder(QStandardPaths::GenericConfigLocation)),
            userFolder(QStandardPaths::GenericDataLocation), false};
}

namespace AppContext {

QString programFolder() {
    if (!folderOverride.isEmpty())
        return folderOverride;
    // Without an application object the current directory is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

void setProgramFolder(const QString& folder) {
    folderOverride = folder;
}

static SettingsPlaces places() {
    if (!folderOverride.isEmpty())
        return {ZemrakConfig::pathIn(folderOverride), folderOverride, true};
    return SettingsPlacesFor(programFolder());
}

QString configPath() {
    return places().configPath;
}

QString dataFolder() {
    return places().dataFolder;
}

QString helpFilePath() {
    return QDir(programFolder()).filePath(QStringLiteral("Zemrakh.hlp"));
}

QString medstatFolder() {
    return QDir(dataFolder()).filePath(QStringLiteral("MEDCTAT"));
}

ConnectionSettings& settings() {
    return currentSettings;
}

bool continueStartup() {
    return continueFlag;
}

void setContinueStartup(bool value) {
    continueFlag = value;
}

QChar systemDateSeparator() {
    return systemSeparator;
}

void setSystemDateSeparator(QChar separator) {
    systemSeparator = separator;
}

// Takes the first character of the short date format that is not a letter, digit, space or quote;
// "dd.MM.yyyy" gives '.'. When there is no such character, the previous separator stays, '.'
// unless it was set.
void rememberSystemDateSeparator() {
    for (const QChar c : QLocale().dateFormat(QLocale::ShortFormat))
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'\'') {
            systemSeparator = c;
            return;
        }
}

QChar dateSeparator() {
    return u'/';
}

} // namespace AppContext

/*
 * Makes Russian the default QLocale and installs Qt's own qtbase_ru translation from Qt's
 * translations folder. The result is false when that file does not load; the default locale stays
 * set even then.
 */
#include "core/ui/Localization.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallRussianTranslation(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The translator is parented to the application, and it is deleted at once when loading fails.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

/*
 * Makes German the default locale, then loads Qt's translation for it; the locale stays set even
 * if loading fails.
 */
#include "ui/uilanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace ui {

bool InstallGermanLanguage(QCoreApplication &app)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto qt = std::make_unique<QTranslator>();
    if (!qt->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // installTranslator takes no ownership, so the application becomes the parent before the
    // unique_ptr lets go.
    qt->setParent(&app);
    QCoreApplication::installTranslator(qt.release());
    return true;
}

} // namespace ui

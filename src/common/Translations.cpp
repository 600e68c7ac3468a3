#include "common/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace common {

bool installQtFrenchTranslations()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // qtbase holds the widgets' and dialogs' texts; owned by the application.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace common

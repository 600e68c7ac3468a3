// Tabulon: start-up and end of the program. With command-line options the
// program works without a window (src/cli); otherwise it opens its main
// window (src/app). This file sits above both.
#include "app/MainForm.h"
#include "app/VisualStyle.h"
#include "cli/CommandLine.h"
#include "common/ErrorHandler.h"
#include "common/Fonts.h"
#include "common/Translations.h"
#include "data/DataReport.h"
#include "data/DeploymentSettings.h"

int main(int argc, char** argv)
{
    if (cli::isCommandLine(argc, argv))
        return cli::run(argc, argv);

    common::Application application(argc, argv);
    application.setApplicationName(QStringLiteral("Tabulon"));
    // Qt's own dialogs and buttons in French, before any window is built.
    common::installQtFrenchTranslations();
    common::installDesignFonts();
    // Without its style the program still starts, with the default look.
    try {
        app::applyVisualStyle(application, app::kDefaultStyleName);
    } catch (...) {
        common::handleCurrentException();
    }
    int result = 0;
    {
        // The data module comes first and goes last: it outlives every window.
        data::TDataRep DataRep(data::deploymentSettings());
        app::TmainForm mainForm(DataRep);
        mainForm.show();
        result = application.exec();
    }
    return result;
}

#include "cli/CommandLine.h"
#include "cli/TerminalPassword.h"

#include "common/Dialogs.h"
#include "common/ErrorHandler.h"
#include "common/Errors.h"
#include "common/Fonts.h"
#include "data/DataReport.h"
#include "data/DeploymentSettings.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Table.h"
#include "dictionary/Synchronisation.h"
#include "layout/OpeningSequence.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <atomic>
#include <csignal>
#include <functional>
#include <cstdio>
#include <cstring>
#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {

namespace {

void printTo(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void printError(const QString& text) { printTo(stderr, text); }

bool stderrIsTerminal()
{
#if defined(Q_OS_WIN)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// Ctrl+C during an export: the export stops at the end of the page it is on
// and leaves no file, instead of the process dying with a temporary file
// beside the target.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int)
{
    interrupted = true;
}

// Progress of a PDF export: one line on standard error, rewritten in place,
// only when standard error is a terminal (a script's log gets nothing).
class PdfProgress {
public:
    PdfProgress() : m_shown(stderrIsTerminal())
    {
        interrupted = false;
        m_previous = std::signal(SIGINT, onInterrupt);
    }
    ~PdfProgress()
    {
        std::signal(SIGINT, m_previous);
        if (m_drawn)
            std::fputc('\n', stderr);
    }
    PdfProgress(const PdfProgress&) = delete;
    PdfProgress& operator=(const PdfProgress&) = delete;

    bool operator()(int pages, qint64 rows, qint64 total)
    {
        if (m_shown) {
            const QString line =
                total >= 0 ? QStringLiteral("\rExport PDF : page %1, %2 lignes sur %3 (Ctrl+C pour annuler)")
                                 .arg(pages)
                                 .arg(rows)
                                 .arg(total)
                           : QStringLiteral("\rExport PDF : page %1, %2 lignes (Ctrl+C pour annuler)")
                                 .arg(pages)
                                 .arg(rows);
            std::fputs(line.toUtf8().constData(), stderr);
            std::fflush(stderr);
            m_drawn = true;
        }
        return !interrupted;
    }

    bool stopped() const { return interrupted; }

private:
    bool m_shown;
    bool m_drawn = false;
    void (*m_previous)(int) = SIG_DFL;
};

// The dialog seam of the command line: no window ever opens. Messages go to
// standard error; every question is answered no; a password is read from
// the terminal only when standard input is one.
class StderrDialogs final : public common::DialogSeam {
public:
    StderrDialogs() { common::setDialogs(this); }
    ~StderrDialogs() override { common::setDialogs(nullptr); }
    StderrDialogs(const StderrDialogs&) = delete;
    StderrDialogs& operator=(const StderrDialogs&) = delete;

    int errorsShown = 0;   // what the general error handler reported

    void showMessage(const QString& text) override { printError(text); }
    void showError(const QString& text) override
    {
        ++errorsShown;
        printError(text);
    }
    bool confirm(const QString&) override { return false; }
    bool chooseFont(QFont&) override { return false; }
    bool choosePrinter(QPrinter&) override { return false; }
    int execModal(QDialog&) override { return QDialog::Rejected; }
    bool askPassword(const QString& question, QString& password) override
    {
        return stdinIsTerminal() && readPasswordFromTerminal(question, password);
    }
};

QString helpText()
{
    return QStringLiteral(
        "Utilisation :\n"
        "  Tabulon                                    ouvre la fenêtre principale\n"
        "  Tabulon --pdf \"<définition>\" <fichier.pdf> [--database <base>]\n"
        "  Tabulon --list [--database <base>]\n"
        "  Tabulon --sync [--vues] [--database <base>]\n"
        "\n"
        "Options :\n"
        "  --pdf <définition> <fichier.pdf>  écrit en PDF le rapport de la définition de ce nom\n"
        "                                    (le nom exact, tel que --list l'affiche), sans fenêtre\n"
        "  --list                            écrit le nom de chaque définition, un par ligne,\n"
        "                                    dans l'ordre du catalogue\n"
        "  --sync                            ajoute au dictionnaire les colonnes des tables qui\n"
        "                                    n'y sont pas encore (comme « Mise à jour base »)\n"
        "                                    et écrit ce qui a été ajouté ou laissé de côté\n"
        "  --vues                            avec --sync : les vues seulement (case « View only »)\n"
        "  --database <base>                 la base à ouvrir (son nom, ou le chemin du fichier\n"
        "                                    pour SQLite) au lieu de celle de la case Database\n"
        "  -h, --help                        affiche cette aide\n"
        "  -v, --version                     affiche la version du programme\n"
        "\n"
        "Le mot de passe d'un serveur se lit dans le fichier %1 (lisible par son seul\n"
        "propriétaire : chmod 600), ou se saisit au terminal.\n"
        "Code de sortie : 0 si tout a réussi, 1 en cas d'erreur.")
        .arg(QDir::toNativeSeparators(data::passwordFilePath()));
}

// Qt's own notes (about the platform, the run-time folder...) are not for
// the user of the command line; real failures are still printed.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        printError(text);
}

QString seeHelp() { return QStringLiteral("Voyez Tabulon --help."); }

// The catalogue's rows from the first, in catalogue order (by Nom).
template <typename Visit>
void forEachDefinition(db::Table& catalogue, Visit visit)
{
    catalogue.first();
    while (!catalogue.eof()) {
        if (!visit(catalogue.fieldByName(QStringLiteral("Nom"))->asString()))
            return;
        catalogue.next();
    }
}

struct Request {
    bool list = false;
    bool pdf = false;
    bool sync = false;
    bool viewsOnly = false;
    QString definition;
    QString pdfPath;
    bool hasDatabase = false;
    QString database;
};

int connectAndRun(const Request& request, StderrDialogs& dialogs)
{
    data::TDataRep dataRep(data::deploymentSettings());
    const QString database =
        request.hasDatabase ? request.database : dataRep.MSConnection->settings().database;
    // A password is asked only of someone at a terminal; a script or a
    // scheduled job is told how to provide one.
    data::PasswordPrompt prompt;
    if (stdinIsTerminal())
        prompt = [](const QString& question, QString& password) {
            return common::dialogs().askPassword(question, password);
        };
    // The connection step of the Connection button: the table list the
    // synchronisation reads comes with it.
    dataRep.OpenConnection(database, prompt);
    dataRep.LoadCatalogue();
    if (request.sync) {
        const dictionary::SyncReport report = dictionary::synchroniseDatabase(dataRep, request.viewsOnly);
        printTo(stdout, report.message());
        return 0;
    }
    db::Table& catalogue = *dataRep.ReportSystem;

    if (request.list) {
        forEachDefinition(catalogue, [](const QString& name) {
            printTo(stdout, name);
            return true;
        });
        return 0;
    }

    bool found = false;
    forEachDefinition(catalogue, [&](const QString& name) {
        found = name == request.definition;   // exact, letter case included
        return !found;
    });
    if (!found) {
        printError(QStringLiteral("Aucune définition nommée '%1'").arg(request.definition));
        printError(QStringLiteral("Les noms des définitions s'obtiennent avec Tabulon --list."));
        return 1;
    }
    const int errorsBefore = dialogs.errorsShown;
    PdfProgress progress;
    layout::openReport(dataRep, layout::OpenMode::Pdf, nullptr, request.pdfPath, std::ref(progress));
    if (progress.stopped()) {
        printError(QStringLiteral("Export annulé : aucun fichier n'a été écrit."));
        return 1;
    }
    // A failure the windows would have shown and gone on from is a failure here.
    return dialogs.errorsShown == errorsBefore ? 0 : 1;
}

} // namespace

bool isCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--", 2) == 0 || std::strcmp(a, "-h") == 0
            || std::strcmp(a, "-v") == 0 || std::strcmp(a, "-?") == 0)
            return true;
    }
    return false;
}

int run(int argc, char** argv)
{
    // No window is shown: the offscreen platform needs no display at all.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQtMessages);
    common::Application application(argc, argv);
    application.setApplicationName(QStringLiteral("Tabulon"));
    application.setApplicationVersion(QStringLiteral(TABULON_VERSION));
    // The same fonts as the windows, so that a report lays out as it does there.
    common::installDesignFonts();
    StderrDialogs dialogs;

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("définition"));
    const QCommandLineOption list(QStringLiteral("list"));
    const QCommandLineOption sync(QStringLiteral("sync"));
    const QCommandLineOption views(QStringLiteral("vues"));
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("base"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({pdf, list, sync, views, database, help, version});

    if (!parser.parse(application.arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            printError(QStringLiteral("Option inconnue : %1%2. %3")
                           .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                unknown.first(), seeHelp()));
        else
            printError(QStringLiteral("Une option est donnée sans sa valeur (--pdf <définition>, "
                                      "--database <base>). %1")
                           .arg(seeHelp()));
        return 1;
    }
    if (parser.isSet(help)) {
        printTo(stdout, helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        printTo(stdout, QStringLiteral("Tabulon %1").arg(application.applicationVersion()));
        return 0;
    }

    Request request;
    request.list = parser.isSet(list);
    request.pdf = parser.isSet(pdf);
    request.sync = parser.isSet(sync);
    request.viewsOnly = parser.isSet(views);
    request.hasDatabase = parser.isSet(database);
    request.database = parser.value(database);
    const QStringList positional = parser.positionalArguments();
    if (int(request.list) + int(request.pdf) + int(request.sync) != 1) {
        printError(QStringLiteral("Indiquez une seule de ces actions : --pdf \"<définition>\" <fichier.pdf>, "
                                  "--list ou --sync. %1")
                       .arg(seeHelp()));
        return 1;
    }
    if (request.viewsOnly && !request.sync) {
        printError(QStringLiteral("--vues ne va qu'avec --sync. %1").arg(seeHelp()));
        return 1;
    }
    if (request.pdf) {
        request.definition = parser.value(pdf);
        if (positional.size() != 1) {
            printError(QStringLiteral("--pdf attend le nom de la définition puis un seul fichier "
                                      "PDF, par exemple : Tabulon --pdf \"Clients\" clients.pdf"));
            return 1;
        }
        request.pdfPath = positional.first();
    } else if (!positional.isEmpty()) {
        printError(QStringLiteral("%1 ne prend pas d'argument (reçu : %2). %3")
                       .arg(request.list ? QStringLiteral("--list") : QStringLiteral("--sync"),
                            positional.join(u' '), seeHelp()));
        return 1;
    }

    try {
        return connectAndRun(request, dialogs);
    } catch (...) {
        printError(common::messageOf(std::current_exception()));
        return 1;
    }
}

} // namespace cli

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
#include <QFileInfo>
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

// Progress of an export: one line on standard error, rewritten in place,
// only when standard error is a terminal (a script's log gets nothing).
class ExportProgress {
public:
    explicit ExportProgress(const QString& label) : m_label(label), m_shown(stderrIsTerminal())
    {
        interrupted = false;
        m_previous = std::signal(SIGINT, onInterrupt);
    }
    ~ExportProgress()
    {
        std::signal(SIGINT, m_previous);
        if (m_drawn)
            std::fputc('\n', stderr);
    }
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    bool operator()(int pages, qint64 rows, qint64 total)
    {
        if (m_shown) {
            // A sheet has rows only, no pages.
            const QString page = pages > 0 ? QStringLiteral("page %1, ").arg(pages) : QString();
            const QString done = total >= 0 ? QStringLiteral("%1 lignes sur %2").arg(rows).arg(total)
                                            : QStringLiteral("%1 lignes").arg(rows);
            const QString line = QStringLiteral("\r%1 : %2%3 (Ctrl+C pour annuler)").arg(m_label, page, done);
            std::fputs(line.toUtf8().constData(), stderr);
            std::fflush(stderr);
            m_drawn = true;
        }
        return !interrupted;
    }

    bool stopped() const { return interrupted; }

private:
    QString m_label;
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
        "  Tabulon --xlsx \"<définition>\" <fichier.xlsx> [--database <base>]\n"
        "  Tabulon --csv \"<définition>\" <fichier.csv> [--database <base>]\n"
        "  Tabulon --list [--database <base>]\n"
        "  Tabulon --sync [--vues] [--database <base>]\n"
        "\n"
        "Options :\n"
        "  --pdf <définition> <fichier.pdf>  écrit en PDF le rapport de la définition de ce nom\n"
        "                                    (le nom exact, tel que --list l'affiche), sans fenêtre\n"
        "  --xlsx <définition> <fichier.xlsx>\n"
        "                                    écrit les lignes, les groupes et les totaux du rapport\n"
        "                                    dans un classeur Excel : les nombres restent des nombres\n"
        "  --csv <définition> <fichier.csv>  la même chose en texte CSV (UTF-8, « ; », virgule\n"
        "                                    décimale), comme un tableur français l'ouvre\n"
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

// The exports of a definition's report to a file.
struct FileExport {
    const char* option;     // "pdf"
    const char* kind;       // how the file is named to the user: "PDF"
    const char* example;    // "clients.pdf"
    layout::OpenMode mode;
};

const FileExport kExports[] = {
    {"pdf", "PDF", "clients.pdf", layout::OpenMode::Pdf},
    {"xlsx", "Excel", "clients.xlsx", layout::OpenMode::Xlsx},
    {"csv", "CSV", "clients.csv", layout::OpenMode::Csv},
};

struct Request {
    bool list = false;
    const FileExport* file = nullptr;   // the export asked for, if any
    bool sync = false;
    bool viewsOnly = false;
    QString definition;
    QString path;
    bool hasDatabase = false;
    QString database;
};

// A database given as a path ("demo/Demo", "./Demo") is the file the user
// sees from the current folder; only a bare name is looked for in the
// configured database folder, as in the connection settings.
QString databaseArgument(const QString& value)
{
    if (!QDir::fromNativeSeparators(value).contains(u'/'))
        return value;
    return QDir::cleanPath(QFileInfo(value).absoluteFilePath());
}

int connectAndRun(const Request& request, StderrDialogs& dialogs)
{
    data::TDataRep dataRep(data::deploymentSettings());
    const QString database = request.hasDatabase ? databaseArgument(request.database)
                                                 : dataRep.MSConnection->settings().database;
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
    ExportProgress progress(QStringLiteral("Export %1").arg(QLatin1String(request.file->kind)));
    layout::openReport(dataRep, request.file->mode, nullptr, request.path, std::ref(progress));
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
    QList<QCommandLineOption> fileOptions;
    for (const FileExport& e : kExports)
        fileOptions << QCommandLineOption(QLatin1String(e.option), {}, QStringLiteral("définition"));
    const QCommandLineOption list(QStringLiteral("list"));
    const QCommandLineOption sync(QStringLiteral("sync"));
    const QCommandLineOption views(QStringLiteral("vues"));
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("base"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions(fileOptions);
    parser.addOptions({list, sync, views, database, help, version});

    if (!parser.parse(application.arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            printError(QStringLiteral("Option inconnue : %1%2. %3")
                           .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                unknown.first(), seeHelp()));
        else
            printError(QStringLiteral("Une option est donnée sans sa valeur (--pdf, --xlsx ou --csv "
                                      "<définition>, --database <base>). %1")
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
    int files = 0;
    for (int i = 0; i < fileOptions.size(); ++i)
        if (parser.isSet(fileOptions[i])) {
            request.file = &kExports[i];
            request.definition = parser.value(fileOptions[i]);
            ++files;
        }
    request.sync = parser.isSet(sync);
    request.viewsOnly = parser.isSet(views);
    request.hasDatabase = parser.isSet(database);
    request.database = parser.value(database);
    const QStringList positional = parser.positionalArguments();
    if (int(request.list) + files + int(request.sync) != 1) {
        printError(QStringLiteral("Indiquez une seule de ces actions : --pdf \"<définition>\" <fichier.pdf>, "
                                  "--xlsx \"<définition>\" <fichier.xlsx>, --csv \"<définition>\" "
                                  "<fichier.csv>, --list ou --sync. %1")
                       .arg(seeHelp()));
        return 1;
    }
    if (request.viewsOnly && !request.sync) {
        printError(QStringLiteral("--vues ne va qu'avec --sync. %1").arg(seeHelp()));
        return 1;
    }
    if (request.file) {
        if (positional.size() != 1) {
            printError(QStringLiteral("--%1 attend le nom de la définition puis un seul fichier "
                                      "%2, par exemple : Tabulon --%1 \"Clients\" %3")
                           .arg(QLatin1String(request.file->option), QLatin1String(request.file->kind),
                                QLatin1String(request.file->example)));
            return 1;
        }
        request.path = positional.first();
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

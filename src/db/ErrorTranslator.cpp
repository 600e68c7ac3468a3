/*
 * Turns a failed Qt Sql call into a DbError with a French message that says what went wrong and
 * what to correct. translate() has the dialect classify the native code and the joined database
 * and driver texts. It then passes those facts to message(), together with the caller's
 * ErrorContext, the dialect's server text and the installed path of the creation script. message()
 * picks a first line by kind and by site, then appends the server's first line unless that line is
 * blank. Unrecognised kinds return the server text unchanged, and the raw native code is kept on
 * the result.
 */
#include "db/ErrorTranslator.h"

#include "common/InstalledData.h"
#include "db/SqlDialect.h"
#include "db/StatementGuard.h"

#include <QRegularExpression>
#include <QSqlError>

namespace db {

namespace {

// Tabulon's own table of that name in its usual spelling (PostgreSQL reports
// it in lower case), or "".
QString ownTable(const QString& name)
{
    // Names are compared ignoring case, and the list's spelling is returned, so a lower-case
    // 'parampd' from the server gives back 'ParaMPD'.
    for (const char* own : {"ParaReportSystem", "ParaMPD"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return QLatin1String(own);
    return {};
}

// The word a syntax error points at ('near "LIMIT"', 'at or near "LIMIT"',
// "near 'LIMIT'"), or "".
QString citedWord(const QString& serverText)
{
    // The capture is non-greedy and sits between any two quotes after "near", so 'at or near
    // "LIMIT"' yields LIMIT. The opening and closing quote need not be the same kind.
    static const QRegularExpression re(QStringLiteral(R"(near\s+["'](.*?)["'])"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(serverText);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString quoted(const QString& text)
{
    // Puts French quotation marks with inner spaces around the text: quoted("x") gives « x ».
    return QStringLiteral("« ") + text + QStringLiteral(" »");
}

} // namespace

QString ErrorTranslator::multipleStatements()
{
    return QStringLiteral("Le texte FROM ou WHERE de la définition contient plusieurs instructions SQL : un rapport "
                          "n'exécute qu'une seule instruction, qui lit les données. Retirez le « ; » et ce qui le "
                          "suit dans les paramètres du rapport.");
}

QString ErrorTranslator::writingStatement(const QString& word)
{
    return QStringLiteral("Le texte FROM ou WHERE de la définition contient %1, qui modifierait la base : un "
                          "rapport ne fait que lire les données. Corrigez la définition dans les paramètres du "
                          "rapport.")
        .arg(quoted(word));
}

QString ErrorTranslator::message(const DbErrorFacts& facts, const ErrorContext& context, const QString& serverText,
                                 const QString& creationScript)
{
    // Only statements the user wrote get messages that point at the report's FROM or WHERE text.
    const bool user = context.site == ErrorContext::Site::UserStatement;
    // The database named in the settings wins, and the server's subject is only the fallback.
    const QString database = context.database.isEmpty() ? facts.subject : context.database;
    QString first;
    // The server's first line: PostgreSQL adds lines quoting the statement,
    // which is our rewritten text, not the user's.
    QString second = serverText.section(u'\n', 0, 0).trimmed();
    switch (facts.kind) {
    case DbErrorKind::Other:
        // Unrecognised failures return the whole server text with all its lines, and no second
        // line is appended.
        return serverText;
    case DbErrorKind::CannotOpen:
        first = QStringLiteral("Impossible d'ouvrir la base de données %1 : vérifiez que le fichier existe dans le "
                               "dossier indiqué et que vous avez le droit de le lire.")
                    .arg(quoted(database));
        break;
    case DbErrorKind::NotADatabase:
        first = QStringLiteral("Le fichier %1 n'est pas une base de données ou il est endommagé : choisissez le "
                               "fichier de la base.")
                    .arg(quoted(database));
        break;
    case DbErrorKind::MissingTable:
        // An own table is checked first whatever the site, and the user is sent to the creation
        // script at the path the caller resolved.
        if (const QString own = ownTable(facts.subject); !own.isEmpty())
            first = QStringLiteral("La table %1 de Tabulon n'existe pas dans cette base : créez les tables de "
                                   "Tabulon avec le script %2, ou choisissez une autre base.")
                        .arg(quoted(own), creationScript);
        else if (user)
            first = QStringLiteral("La table %1 n'existe pas dans cette base : corrigez le texte FROM de la "
                                   "définition ou choisissez la base qui la contient.")
                        .arg(quoted(facts.subject));
        else
            first = QStringLiteral("La table %1 n'existe pas dans cette base : vérifiez la base choisie.")
                        .arg(quoted(facts.subject));
        break;
    case DbErrorKind::Locked:
        first = QStringLiteral("La base de données est verrouillée par un autre programme : réessayez dans un "
                               "instant ou fermez le programme qui l'utilise.");
        break;
    case DbErrorKind::ReadOnly:
        first = QStringLiteral("La base de données est ouverte en lecture seule : la modification n'est pas "
                               "enregistrée. Pour modifier, obtenez le droit d'écrire dans la base.");
        break;
    case DbErrorKind::WriteRefused:
        first = user ? QStringLiteral("Le texte FROM ou WHERE de la définition tente de modifier la base : un "
                                      "rapport ne fait que lire les données. Corrigez la définition dans les "
                                      "paramètres du rapport.")
                     : QStringLiteral("Cette instruction ne peut que lire les données : la modification est "
                                      "refusée.");
        break;
    case DbErrorKind::ConnectionRefused:
        first = QStringLiteral("Le serveur de base de données %1 ne répond pas : vérifiez qu'il est démarré et "
                               "que son nom et son port sont justes.")
                    .arg(quoted(context.server));
        break;
    case DbErrorKind::UnknownDatabase:
        // Here the server's subject is preferred over the configured name, which is the reverse of
        // CannotOpen.
        first = QStringLiteral("La base de données %1 n'existe pas sur le serveur : vérifiez le nom saisi.")
                    .arg(quoted(facts.subject.isEmpty() ? database : facts.subject));
        break;
    case DbErrorKind::LoginFailed:
        first = QStringLiteral("Le serveur refuse la connexion : l'utilisateur ou le mot de passe est incorrect. "
                               "Vérifiez l'identifiant et le mot de passe.");
        break;
    case DbErrorKind::SyntaxError:
        if (user) {
            first = QStringLiteral("Erreur de syntaxe dans le texte FROM ou WHERE de la définition : corrigez-le "
                                   "dans les paramètres du rapport.");
            // The server may point at a word of our rewriting (the LIMIT that
            // replaces TOP), which the user never wrote: it is the end of the
            // user's text.
            const QString word = citedWord(serverText);
            // The cited word is upper-cased before it is compared with scanSql's words of the
            // user's text, so a cited 'limit' still matches a LIMIT the user typed. Only a word
            // the user never wrote replaces the server line.
            if (!word.isEmpty() && !scanSql(context.userText).words.contains(word.toUpper()))
                second = QStringLiteral("erreur de syntaxe à la fin du texte FROM ou WHERE");
        } else {
            first = QStringLiteral("Erreur de syntaxe dans l'instruction SQL.");
        }
        break;
    case DbErrorKind::DriverMissing:
        first = QStringLiteral("Le pilote ODBC %1est introuvable sur ce poste : installez-le, ou faites configurer "
                               "Tabulon avec un pilote installé (la commande odbcinst -q -d les liste).")
                    .arg(facts.subject.isEmpty() ? QString() : quoted(facts.subject) + u' ');
        break;
    case DbErrorKind::MultipleStatements:
        first = user ? multipleStatements()
                     : QStringLiteral("L'instruction SQL en contient plusieurs : une seule est exécutée à la fois.");
        break;
    }
    // A server line that is blank or only spaces leaves the first line on its own.
    if (second.trimmed().isEmpty())
        return first;
    return first + QStringLiteral("\nMessage de la base : ") + second;
}

DbError ErrorTranslator::translate(const SqlDialect& dialect, const QSqlError& error, const ErrorContext& context)
{
    // Called without context, fromSql only supplies the picked text and the native code. The
    // dialect's serverText() reshapes that text before message() sees it.
    const DbError raw = DbError::fromSql(error);
    const DbErrorFacts facts =
        dialect.classifyError(error.nativeErrorCode(), error.databaseText() + u'\n' + error.driverText());
    return DbError(message(facts, context, dialect.serverText(raw.message()),
                           common::installedDataPath(dialect.creationScript())),
                   raw.nativeCode());
}

} // namespace db

/*
 * Finds the login password and builds the French texts around it. needsPassword decides whether a
 * password is sought, and passwordFilePath names the file. readPasswordFile reports the file as
 * Read, Missing or Refused with a message; the caller prompts only on Missing. The path can be
 * redirected through a function-local static.
 */
#include "data/PasswordSource.h"

#include "db/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace data {

namespace {

QString& pathOverride()
{
    static QString path;
    return path;
}

// PostgreSQL's client library reads its own password file when it is given
// no password; where it looks for it.
bool libpqPasswordFileExists()
{
    // A set PGPASSFILE replaces the default location entirely, even when that file does not exist.
    const QString chosen = qEnvironmentVariable("PGPASSFILE");
    if (!chosen.isEmpty())
        return QFileInfo::exists(chosen);
#ifdef Q_OS_WIN
    return QFileInfo::exists(qEnvironmentVariable("APPDATA") + QStringLiteral("/postgresql/pgpass.conf"));
#else
    return QFileInfo::exists(QDir::homePath() + QStringLiteral("/.pgpass"));
#endif
}

} // namespace

QString passwordFilePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("Tabulon/motdepasse"));
}

void setPasswordFilePath(const QString& path) { pathOverride() = path; }

bool needsPassword(const db::ConnectionSettings& settings)
{
    // A given password, an empty user or SQLite needs nothing. These are tested before the
    // PostgreSQL file check, which touches the disk.
    if (settings.driver == u"QSQLITE" || settings.user.isEmpty() || !settings.password.isEmpty())
        return false;
    // Only the existence of libpq's file is checked, not whether it holds a line for this server.
    if (settings.driver == u"QPSQL" && libpqPasswordFileExists())
        return false;
    return true;
}

PasswordFile readPasswordFile(const QString& path)
{
    PasswordFile result;
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return result;   // Missing

    // Set before any check, so every return below except the last reports Refused.
    result.state = PasswordFile::State::Refused;
    if (!info.isFile()) {
        result.message = QStringLiteral("%1 n'est pas un fichier : écrivez-y le mot de passe seul "
                                        "sur la première ligne.")
                             .arg(shown);
        return result;
    }
#ifndef Q_OS_WIN
    // Any right for the group or the others makes the file readable by
    // someone else (or replaceable by them): refuse it.
    const QFileDevice::Permissions loose = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                           | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                           | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // A mode of 0640 fails here through ReadGroup; 0600 or 0400 passes.
    if (info.permissions() & loose) {
        result.message = QStringLiteral("Le fichier de mot de passe %1 peut être lu par d'autres "
                                        "utilisateurs : il n'est pas utilisé. Réservez-le à son "
                                        "propriétaire avec la commande : chmod 600 %1")
                             .arg(shown);
        return result;
    }
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = QStringLiteral("Impossible de lire le fichier de mot de passe %1 : "
                                        "vérifiez qu'il vous appartient (chmod 600 %1).")
                             .arg(shown);
        return result;
    }
    // Only the first line is read, with a 4096-byte limit.
    QByteArray line = file.readLine(4096);
    // Both end characters are stripped, so a "secret\r\n" line gives "secret". A line holding only
    // its end becomes empty and is refused below.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        result.message = QStringLiteral("Le fichier de mot de passe %1 est vide : écrivez le mot "
                                        "de passe seul sur sa première ligne.")
                             .arg(shown);
        return result;
    }
    result.state = PasswordFile::State::Read;
    // Decoded as UTF-8 with no other trimming, so leading or trailing spaces belong to the
    // password.
    result.password = QString::fromUtf8(line);
    return result;
}

QString passwordQuestion(const QString& user, const QString& server)
{
    return QStringLiteral("Mot de passe de l'utilisateur %1 sur le serveur %2 :").arg(user, server);
}

QString noPasswordMessage(const QString& user)
{
    // The multi-argument arg fills every %2 with the file path, so the path appears twice in the
    // message.
    return QStringLiteral("Aucun mot de passe pour l'utilisateur %1 : écrivez-le seul sur la "
                          "première ligne du fichier %2, puis réservez ce fichier à son "
                          "propriétaire avec la commande : chmod 600 %2")
        .arg(user, QDir::toNativeSeparators(passwordFilePath()));
}

QString passwordCancelledMessage()
{
    return QStringLiteral("Connexion annulée : aucun mot de passe n'a été saisi. Connectez-vous "
                          "de nouveau pour le saisir.");
}

} // namespace data

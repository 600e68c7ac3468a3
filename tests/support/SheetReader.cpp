/*
 * Runs a Python script on the given spreadsheet path and parses its standard output as one JSON
 * object, or returns an empty object.
 */
#include "SheetReader.h"

#include <QDebug>
#include <QJsonDocument>
#include <QProcess>

namespace fixtures {

QJsonObject readSheet(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(TABULON_PYTHON), {QStringLiteral(TABULON_SHEET_READER), path});
    // Exceeding the 60-second wait or a nonzero exit code logs stderr and yields an empty object;
    // output that is not valid JSON also yields one.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace fixtures

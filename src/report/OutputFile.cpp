/*
 * Opens an export's target through QSaveFile after refusing protected paths, and turns a failure
 * to open or to commit into one French common::Error naming the path with native separators.
 */
#include "report/OutputFile.h"

#include "common/Errors.h"
#include "common/ProtectedFiles.h"

#include <QDir>

namespace report {

OutputFile::OutputFile(const QString& path) : m_path(path), m_file(path)
{
    // The refusal comes before open(), so no temporary file is ever created beside a protected
    // path.
    common::refuseProtectedFile(path);   // never over the open database or its journals
    if (!m_file.open(QIODevice::WriteOnly))
        unwritable();
}

void OutputFile::commit()
{
    // On failure QSaveFile drops its temporary file, so an existing file keeps its content, as the
    // message says.
    if (!m_file.commit())
        unwritable();
}

void OutputFile::unwritable() const
{
    throw common::Error(QStringLiteral("Impossible d'écrire le fichier %1 : choisissez un dossier qui "
                                       "existe, où vous avez le droit d'écrire et dont le disque n'est pas "
                                       "plein. Un fichier de ce nom déjà là est gardé tel quel.")
                            .arg(QDir::toNativeSeparators(m_path)));
}

} // namespace report

#pragma once
#include <QSaveFile>
#include <QString>

namespace report {

// The file an export writes, whole or not at all: the data go to a temporary
// file beside `path`, which replaces it only at commit(). Destroyed without
// a commit (a stop, a failure), it leaves an existing file as it was and no
// new one. The open database and its journals are refused, and so is a file
// that cannot be written, with a French common::Error.
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    QIODevice& device() { return m_file; }
    void commit();
    // Throws the French error of a file that cannot be written.
    [[noreturn]] void unwritable() const;

private:
    QString m_path;
    QSaveFile m_file;
};

} // namespace report

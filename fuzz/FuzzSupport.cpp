/*
 * Shared helpers for the fuzz targets: one offscreen QGuiApplication with comma decimals, space
 * thousands and dd/MM/yyyy dates in the format settings, fuzzer bytes read as UTF-8, and a stop
 * that prints the broken property and aborts so the fuzzer records it.
 */
#include "FuzzSupport.h"

#include "common/FormatSettings.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void startApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because the application object keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "tabulon-fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives for the whole run
    common::formatSettings().decimalSeparator = u',';
    common::formatSettings().thousandSeparator = u' ';
    common::formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
}

QString text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

void broken(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz

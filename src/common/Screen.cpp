/*
 * Screen measures with a test override: each query returns the override when it is positive, else
 * the primary screen's value, else a fixed default when there is no screen.
 */
#include "common/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace common {

namespace {
double g_ppi = 0;
int g_height = 0;
} // namespace

double screenPixelsPerInch()
{
    if (g_ppi > 0)
        return g_ppi;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

int screenHeight()
{
    if (g_height > 0)
        return g_height;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 1024;
}

void setScreenOverride(double pixelsPerInch, int height)
{
    g_ppi = pixelsPerInch;
    g_height = height;
}

} // namespace common

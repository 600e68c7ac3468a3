// Grabs the layout window with a sample grid to a PNG, to look at it.
// Usage: layout_snapshot [out.png]
#include "SampleWindow.h"

#include "common/Screen.h"
#include "layout/MainReport.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    common::setScreenOverride(96, 1080);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("layout-window.png");
    SampleWindow sample(6, 12);
    sample.form->show();
    if (!QTest::qWaitForWindowExposed(sample.form.get()))
        return 1;
    QTest::qWait(200);
    if (!sample.form->grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}

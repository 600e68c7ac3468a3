// What the grid looks like under the application's style sheet.
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <memory>

class TestGridLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cellEditorIsOpaque();
};

void TestGridLook::initTestCase()
{
    QFile sheet(qEnvironmentVariable("TABULON_SOURCE_DIR") + "/src/app/styles/Windows11ModernLight.qss");
    QVERIFY2(sheet.open(QIODevice::ReadOnly), qPrintable(sheet.fileName()));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void TestGridLook::cellEditorIsOpaque()
{
    // Given a grid whose cell holds a long dark text, and the next cell too,
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({"Titre", "Suite"});
    model.setData(model.index(0, 0), QStringLiteral("██████████████████"));
    model.setData(model.index(0, 1), QStringLiteral("██████████████████"));
    grid::DataGrid grid;
    grid.setModel(&model);
    for (int i = 0; i < 2; ++i) {
        grid::GridColumn* c = grid.addColumn();
        c->setFieldName(i == 0 ? QStringLiteral("Titre") : QStringLiteral("Suite"));
        c->setTitleCaption(c->fieldName());
        c->setWidth(120);
    }
    grid.setOption(grid::GridOption::Editing, true);
    grid.resize(300, 150);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // when the user edits the first cell and clears it,
    QTableView* view = grid.view();
    const QModelIndex cell = view->model()->index(0, 0);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->clear();
    QCoreApplication::processEvents();
    // then nothing of the old text shows through the editor: the part of
    // the editor away from its caret is plain white.
    const QImage shot = view->viewport()->grab().toImage();
    const QRect r = editor->geometry().adjusted(editor->width() / 4, 2, -2, -2);
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                ++dark;
    QCOMPARE(dark, 0);
    // and it types in the grid's font.
    QCOMPARE(editor->font().family(), view->font().family());
    QCOMPARE(editor->font().pointSizeF(), view->font().pointSizeF());
}

QTEST_MAIN(TestGridLook)
#include "tst_gridlook.moc"

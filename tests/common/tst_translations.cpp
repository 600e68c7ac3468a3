/*
 * Checks that, once common::installQtFrenchTranslations has succeeded, Qt's own widgets show
 * French texts. initTestCase installs the translations once for the whole run. Each later slot
 * builds a Qt widget and reads its visible texts. The button check is data-driven: each row pairs
 * a standard button, passed as an int, with its expected French label. The dialog checks join the
 * texts of all labels and push buttons, then require French words and reject English ones.
 */
#include "common/Translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Qt's own dialogs and buttons speak French once the program has loaded
// Qt's French texts, as it does at start-up.
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtons_data();
    void standardButtons();
    void fontDialogLabels();
    void fileDialogButtons();
};

void TestTranslations::initTestCase()
{
    // A false return fails initTestCase, so QtTest skips every later slot. The message names the
    // missing package instead of leaving a series of English-text failures.
    QVERIFY2(common::installQtFrenchTranslations(),
             "Traductions françaises de Qt absentes (paquet qt6-translations-l10n).");
}

void TestTranslations::standardButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("Annuler");
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("&Oui");
    QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("&Non");
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << QStringLiteral("Fermer");
    QTest::newRow("Save") << int(QDialogButtonBox::Save) << QStringLiteral("Enregistrer");
}

void TestTranslations::standardButtons()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // The int column is cast back to the enum. The box holds only that button, so
    // box.button(which) finds it.
    const auto which = QDialogButtonBox::StandardButton(button);
    QDialogButtonBox box(which);
    QCOMPARE(box.button(which)->text(), text);
}

void TestTranslations::fontDialogLabels()
{
    QFontDialog dialog;
    // Forces Qt's widget-based dialog, so its QLabel and QPushButton children exist for
    // findChildren.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        texts << b->text();
    // Joining with '|' lets one contains() search every widget text at once, and the same string
    // serves as the failure message.
    const QString all = texts.join(u'|');
    QVERIFY2(all.contains(QStringLiteral("&Police")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Annuler")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("Font style")) && !all.contains(QStringLiteral("Cancel")), qPrintable(all));
}

void TestTranslations::fileDialogButtons()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        texts << b->text();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    const QString all = texts.join(u'|');
    QVERIFY2(all.contains(QStringLiteral("Annuler")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("Cancel")) && !all.contains(QStringLiteral("File name")),
             qPrintable(all));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"

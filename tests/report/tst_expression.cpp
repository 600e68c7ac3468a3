// The group expression language: values for one row, and its faults.
#include "common/FormatSettings.h"
#include "report/Expression.h"
#include "report/RowSource.h"

#include <QtTest>

using namespace report;

class TestExpression : public QObject {
    Q_OBJECT

private:
    common::FormatSettings m_saved;

    // One row: NOM 'Dupont', VILLE ' Lyon ', MONTANT 12.5, QTE 3, ACTIF true,
    // NAISSANCE 1984-07-09, VIDE null, [Code postal] '69001'.
    static MemoryRowSource row()
    {
        MemoryRowSource rows({"NOM", "VILLE", "MONTANT", "QTE", "ACTIF", "NAISSANCE", "VIDE", "Code postal"},
                             {{"Dupont", " Lyon ", 12.5, 3, true, QDate(1984, 7, 9), QVariant(), "69001"}});
        rows.next();
        return rows;
    }

private slots:
    void initTestCase()
    {
        m_saved = common::formatSettings();
        common::formatSettings().decimalSeparator = u',';
        common::formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    }
    void cleanupTestCase() { common::formatSettings() = m_saved; }

    void evaluate_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::newRow("field ignoring case") << "nom" << "Dupont";
        QTest::newRow("bracketed field name") << "[code postal]" << "69001";
        QTest::newRow("number field") << "MONTANT" << "12,5";
        QTest::newRow("date field") << "NAISSANCE" << "09/07/1984";
        QTest::newRow("null field") << "VIDE" << "";
        QTest::newRow("text joins") << "NOM + ' - ' + TRIM(VILLE)" << "Dupont - Lyon";
        QTest::newRow("text joins number") << "'Qté ' + QTE" << "Qté 3";
        QTest::newRow("numbers add") << "MONTANT + QTE" << "15,5";
        QTest::newRow("null counts as zero") << "QTE + VIDE" << "3";
        QTest::newRow("precedence") << "2 + 3 * 4 - -1" << "15";
        QTest::newRow("parentheses") << "(2 + 3) * 4" << "20";
        QTest::newRow("division") << "MONTANT / 5" << "2,5";
        QTest::newRow("division by zero is null") << "MONTANT / 0" << "";
        QTest::newRow("doubled quote") << "'l''été'" << "l'été";
        QTest::newRow("double quotes") << "\"abc\"" << "abc";
        QTest::newRow("UPPER LOWER") << "UPPER(nom) + lower(NOM)" << "DUPONTdupont";
        QTest::newRow("COPY 1-based") << "COPY(NOM, 2, 3)" << "upo";
        QTest::newRow("COPY past the end") << "COPY(NOM, 9, 3)" << "";
        QTest::newRow("SUBSTR") << "SUBSTR(NOM, 1, 2)" << "Du";
        QTest::newRow("LEFT RIGHT") << "LEFT(NOM, 2) + RIGHT(NOM, 2)" << "Dunt";
        QTest::newRow("LEN") << "LEN(NOM)" << "6";
        QTest::newRow("STR with decimals") << "STR(MONTANT, 2)" << "12,50";
        QTest::newRow("YEAR MONTH DAY") << "STR(YEAR(NAISSANCE)) + '-' + MONTH(NAISSANCE) + '-' + DAY(NAISSANCE)"
                                        << "1984-7-9";
        QTest::newRow("YEAR of a non-date") << "YEAR(NOM)" << "";
        QTest::newRow("comparison numbers") << "MONTANT > 12" << "Vrai";
        QTest::newRow("comparison texts exact case") << "NOM = 'dupont'" << "Faux";
        QTest::newRow("not equal") << "NOM <> 'Durand'" << "Vrai";
        QTest::newRow("AND OR NOT") << "NOT ACTIF OR (QTE >= 3 AND QTE <= 3)" << "Vrai";
        QTest::newRow("IF") << "IF(MONTANT > 100, 'gros', 'petit')" << "petit";
    }
    void evaluate()
    {
        QFETCH(QString, expression);
        MemoryRowSource rows = row();
        const Expression e = Expression::compile(expression, rows.fieldNames());
        QTEST(Expression::toText(e.evaluate(rows)), "text");
    }

    void faults_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        const QString p = "Expression de groupe incorrecte : ";
        QTest::newRow("empty") << "  " << p + "expression vide (position 1)";
        QTest::newRow("unknown field") << "NOM + PRENOM" << p + "champ inconnu 'PRENOM' (position 7)";
        QTest::newRow("unknown function") << "MAJ(NOM)" << p + "fonction inconnue 'MAJ' (position 1)";
        QTest::newRow("wrong argument count") << "COPY(NOM, 1)" << p + "la fonction COPY attend 3 paramètre(s) (position 1)";
        QTest::newRow("unclosed text") << "NOM + 'abc" << p + "texte non terminé (position 7)";
        QTest::newRow("missing parenthesis") << "(NOM + 'a'" << p + "')' attendue (position 11)";
        QTest::newRow("dangling operator") << "NOM +" << p + "expression incomplète (position 6)";
        QTest::newRow("two operands") << "NOM VILLE" << p + "'VILLE' inattendu (position 5)";
        QTest::newRow("stray character") << "NOM # 2" << p + "caractère inattendu '#' (position 5)";
        QTest::newRow("unclosed bracket") << "[Code postal" << p + "crochet fermant attendu (position 1)";
    }
    void faults()
    {
        QFETCH(QString, expression);
        try {
            Expression::compile(expression, row().fieldNames());
            QFAIL("no error raised");
        } catch (const ExpressionError& error) {
            QTEST(error.message(), "message");
        }
    }

    void groupValues_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("int and double of one value") << QVariant(3) << QVariant(3.0) << true;
        QTest::newRow("texts differ in case") << QVariant("Lyon") << QVariant("LYON") << false;
        QTest::newRow("null and empty text") << QVariant() << QVariant("") << false;
        QTest::newRow("two nulls") << QVariant() << QVariant() << true;
        QTest::newRow("same date") << QVariant(QDate(2024, 1, 2)) << QVariant(QDate(2024, 1, 2)) << true;
    }
    void groupValues()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QTEST(Expression::sameValue(a, b), "same");
    }
};

int runExpressionTests(int argc, char** argv)
{
    TestExpression test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_expression.moc"

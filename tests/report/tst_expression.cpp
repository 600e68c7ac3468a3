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
        // The columns hold one of each kind the language handles: text, text with spaces around
        // it, decimal, whole number, boolean, date, null, and a name with a space that can only be
        // reached in brackets.
        MemoryRowSource rows({"NOM", "VILLE", "MONTANT", "QTE", "ACTIF", "NAISSANCE", "VIDE", "Code postal"},
                             {{"Dupont", " Lyon ", 12.5, 3, true, QDate(1984, 7, 9), QVariant(), "69001"}});
        // The source is moved onto its single row before it is returned, because evaluate reads
        // the current row's values.
        rows.next();
        return rows;
    }

private slots:
    // A comma as decimal separator and a day/month/year date format make the expected texts below
    // read "12,5" and "09/07/1984". These are process-wide settings, so they are changed once for
    // the whole class.
    void initTestCase()
    {
        // The previous settings are copied first so cleanupTestCase can put them back for the
        // other test classes run in the same process.
        m_saved = common::formatSettings();
        common::formatSettings().decimalSeparator = u',';
        common::formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    }
    void cleanupTestCase() { common::formatSettings() = m_saved; }

    // Each row pairs an expression with the text that Expression::toText gives for its value on
    // row().
    void evaluate_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::newRow("field ignoring case") << "nom" << "Dupont";
        QTest::newRow("bracketed field name") << "[code postal]" << "69001";
        QTest::newRow("number field") << "MONTANT" << "12,5";
        QTest::newRow("date field") << "NAISSANCE" << "09/07/1984";
        QTest::newRow("null field") << "VIDE" << "";
        // Once one side of + is text, + joins texts. TRIM strips the spaces around " Lyon ".
        QTest::newRow("text joins") << "NOM + ' - ' + TRIM(VILLE)" << "Dupont - Lyon";
        QTest::newRow("text joins number") << "'Qté ' + QTE" << "Qté 3";
        QTest::newRow("numbers add") << "MONTANT + QTE" << "15,5";
        // The null VIDE adds nothing: 3 + null gives 3, not a null result.
        QTest::newRow("null counts as zero") << "QTE + VIDE" << "3";
        // Multiplication binds first and the second minus is unary: 2 + 12 - (-1) = 15.
        QTest::newRow("precedence") << "2 + 3 * 4 - -1" << "15";
        QTest::newRow("parentheses") << "(2 + 3) * 4" << "20";
        QTest::newRow("division") << "MONTANT / 5" << "2,5";
        // Division by zero gives null, which toText prints as an empty text rather than an error.
        QTest::newRow("division by zero is null") << "MONTANT / 0" << "";
        QTest::newRow("doubled quote") << "'l''été'" << "l'été";
        QTest::newRow("double quotes") << "\"abc\"" << "abc";
        QTest::newRow("UPPER LOWER") << "UPPER(nom) + lower(NOM)" << "DUPONTdupont";
        // Positions count from 1: "Dupont" from position 2 for 3 characters is "upo". A start past
        // the six characters gives "".
        QTest::newRow("COPY 1-based") << "COPY(NOM, 2, 3)" << "upo";
        QTest::newRow("COPY past the end") << "COPY(NOM, 9, 3)" << "";
        QTest::newRow("SUBSTR") << "SUBSTR(NOM, 1, 2)" << "Du";
        QTest::newRow("LEFT RIGHT") << "LEFT(NOM, 2) + RIGHT(NOM, 2)" << "Dunt";
        QTest::newRow("LEN") << "LEN(NOM)" << "6";
        QTest::newRow("STR with decimals") << "STR(MONTANT, 2)" << "12,50";
        // STR turns the year into text, so each + after it joins texts. MONTH and DAY come out as
        // plain numbers, "7" and "9", with no leading zero.
        QTest::newRow("YEAR MONTH DAY") << "STR(YEAR(NAISSANCE)) + '-' + MONTH(NAISSANCE) + '-' + DAY(NAISSANCE)"
                                        << "1984-7-9";
        QTest::newRow("YEAR of a non-date") << "YEAR(NOM)" << "";
        QTest::newRow("comparison numbers") << "MONTANT > 12" << "Vrai";
        // Text comparison keeps case, so "Dupont" = 'dupont' is false. Booleans print as "Vrai"
        // and "Faux".
        QTest::newRow("comparison texts exact case") << "NOM = 'dupont'" << "Faux";
        QTest::newRow("not equal") << "NOM <> 'Durand'" << "Vrai";
        // NOT ACTIF is false, and 3 >= 3 AND 3 <= 3 is true, so the OR is true.
        QTest::newRow("AND OR NOT") << "NOT ACTIF OR (QTE >= 3 AND QTE <= 3)" << "Vrai";
        QTest::newRow("IF") << "IF(MONTANT > 100, 'gros', 'petit')" << "petit";
    }
    void evaluate()
    {
        QFETCH(QString, expression);
        MemoryRowSource rows = row();
        // Compiling against the row's field names makes unknown fields fail here, before any
        // evaluation.
        const Expression e = Expression::compile(expression, rows.fieldNames());
        QTEST(Expression::toText(e.evaluate(rows)), "text");
    }

    // Every example of the language's help, on the help's sample row, with
    // the value a user should read beside it. A function or operator added
    // to the tables without its example checked here fails.
    void helpExamples_data()
    {
        // Keys are the exact example strings from the help tables. Values are what the help sample
        // row must produce. For instance, Quantite * 1.5 giving 6 and Montant / Quantite giving
        // 312,625 fit a quantity of 4 and an amount of 1250.5.
        const QHash<QString, QString> expected = {
            {"[Code postal]", "69001"},
            {"'l''été'", "l'été"},
            {"Quantite * 1.5", "6"},
            {"Payee = VRAI", "Vrai"},
            {"Ville + ' ' + [Code postal]", "Lyon 69001"},
            {"Montant / Quantite", "312,625"},
            {"Ville <> 'LYON'", "Vrai"},
            {"Montant >= 1000", "Vrai"},
            {"Payee AND NOT (Quantite > 5)", "Vrai"},
            {"(Quantite + 1) * 2", "10"},
            {"UPPER(Ville)", "LYON"},
            {"LOWER(Ville)", "lyon"},
            {"TRIM(Nom)", "Dupont"},
            {"COPY(Ville, 2, 3)", "yon"},
            {"SUBSTR([Code postal], 1, 2)", "69"},
            {"LEFT([Code postal], 2)", "69"},
            {"RIGHT([Code postal], 3)", "001"},
            {"LEN(Ville)", "4"},
            {"STR(Montant, 2)", "1250,50"},
            {"YEAR(DateFacture)", "2024"},
            {"MONTH(DateFacture)", "7"},
            {"DAY(DateFacture)", "9"},
            {"IF(Montant > 1000, 'gros', 'petit')", "gros"},
        };
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("value");
        QStringList examples;
        // Operator examples come first, then function examples. Both go into one list that is
        // checked against the map.
        for (const LanguageEntry& entry : Expression::operators())
            examples << QString::fromUtf8(entry.example);
        for (const FunctionEntry& function : Expression::functions()) {
            examples << QString::fromUtf8(function.help.example);
            // Each function's example calls that function.
            QVERIFY2(examples.last().startsWith(QLatin1String(function.name) + u'('), function.name);
        }
        // The examples and the map must have equal counts, and each example must be in the map. So
        // an example added without an expected value fails, and so does a map entry whose example
        // is gone.
        QCOMPARE(examples.size(), expected.size());
        for (const QString& example : examples) {
            QVERIFY2(expected.contains(example), qPrintable(example));
            // Each data row is named after its example, so a failure shows which help line is
            // wrong.
            QTest::newRow(qPrintable(example)) << example << expected.value(example);
        }
    }
    void helpExamples()
    {
        QFETCH(QString, example);
        // The field names and values come from Expression itself, so the examples run on the same
        // row the help describes.
        MemoryRowSource rows(Expression::helpSampleFields(), {Expression::helpSampleValues()});
        QVERIFY(rows.next());
        QTEST(Expression::toText(Expression::compile(example, rows.fieldNames()).evaluate(rows)), "value");
    }

    // Without the fields, every fault but an unknown field is still found.
    void syntaxOnly_data()
    {
        // An empty detail marks an expression that checkSyntax accepts.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("detail");   // empty: accepted
        // With no field list, any name passes as a field, including a bracketed one.
        QTest::newRow("any name is a field") << "Pais + [Code postal]" << "";
        QTest::newRow("unknown function") << "MAJ(Pais)" << "fonction inconnue 'MAJ' (position 1)";
        QTest::newRow("argument count") << "LEFT(Pais)" << "la fonction LEFT attend 2 paramètre(s) (position 1)";
        // Positions count from 1. "Pais +" has six characters, so the missing operand is reported
        // at 7, one past the end.
        QTest::newRow("dangling operator") << "Pais +" << "expression incomplète (position 7)";
        QTest::newRow("empty") << "" << "expression vide (position 1)";
    }
    void syntaxOnly()
    {
        QFETCH(QString, expression);
        // detail stays empty when nothing is thrown, which matches the empty detail of accepted
        // rows.
        QString detail;
        try {
            Expression::checkSyntax(expression);
        } catch (const ExpressionError& error) {
            detail = error.detail();
            // The full message is always the fixed prefix followed by the detail.
            QCOMPARE(error.message(), "Expression de groupe incorrecte : " + detail);
        }
        QTEST(detail, "detail");
    }

    void faults_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        const QString p = "Expression de groupe incorrecte : ";
        // A text of only spaces counts as empty and is reported at position 1.
        QTest::newRow("empty") << "  " << p + "expression vide (position 1)";
        // In "NOM + PRENOM" the P is the seventh character.
        QTest::newRow("unknown field") << "NOM + PRENOM" << p + "champ inconnu 'PRENOM' (position 7)";
        QTest::newRow("unknown function") << "MAJ(NOM)" << p + "fonction inconnue 'MAJ' (position 1)";
        QTest::newRow("wrong argument count") << "COPY(NOM, 1)" << p + "la fonction COPY attend 3 paramètre(s) (position 1)";
        QTest::newRow("unclosed text") << "NOM + 'abc" << p + "texte non terminé (position 7)";
        // The ')' is looked for at position 11, just past the ten characters of "(NOM + 'a'".
        QTest::newRow("missing parenthesis") << "(NOM + 'a'" << p + "')' attendue (position 11)";
        QTest::newRow("dangling operator") << "NOM +" << p + "expression incomplète (position 6)";
        // Two operands in a row: the second one is reported at its own start, position 5.
        QTest::newRow("two operands") << "NOM VILLE" << p + "'VILLE' inattendu (position 5)";
        QTest::newRow("stray character") << "NOM # 2" << p + "caractère inattendu '#' (position 5)";
        // An unclosed bracket is reported at the opening bracket, not at the end of the text.
        QTest::newRow("unclosed bracket") << "[Code postal" << p + "crochet fermant attendu (position 1)";
    }
    void faults()
    {
        QFETCH(QString, expression);
        try {
            // A fresh row() supplies only the field names, so PRENOM is unknown.
            Expression::compile(expression, row().fieldNames());
            // This is reached only when compile did not throw.
            QFAIL("no error raised");
        } catch (const ExpressionError& error) {
            QTEST(error.message(), "message");
        }
    }

    // Deeply nested expressions are refused with a message instead of
    // exhausting the stack; the limit is 200 levels of each construct.
    void nesting_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");     // value when accepted
        QTest::addColumn<QString>("message");  // error when refused
        const QString p = "Expression de groupe incorrecte : plus de 200 niveaux imbriqués, "
                          "simplifiez l'expression (position %1)";
        // A construct is repeated depth times: open is written depth times before inner and close
        // depth times after it. even and odd are the results expected at even and odd depths.
        struct Construct {
            const char* name;
            QString open;
            QString inner;
            QString close;
            QString even;  // value at an even depth
            QString odd;   // value at an odd depth
        };
        // NOT and unary minus flip their result at each level, so depth parity decides the value.
        // Parentheses and UPPER leave it unchanged.
        const Construct constructs[] = {
            {"parentheses", "(", "QTE", ")", "3", "3"},
            {"NOT", "NOT ", "ACTIF", "", "Vrai", "Faux"},
            {"unary minus", "-", "QTE", "", "3", "-3"},
            {"nested calls", "UPPER(", "NOM", ")", "DUPONT", "DUPONT"},
        };
        for (const Construct& c : constructs) {
            // Depths 199 and 200 must be accepted and 201 refused, which pins the limit at exactly
            // 200.
            for (int depth : {199, 200, 201}) {
                const QString expression = c.open.repeated(depth) + c.inner + c.close.repeated(depth);
                const bool accepted = depth <= 200;
                QTest::addRow("%s, depth %d", c.name, depth)
                    << expression << (accepted ? (depth % 2 ? c.odd : c.even) : QString())
                    << (accepted ? QString() : p.arg(200 * c.open.size() + 1));
            }
        }
        // Far past the limit, the fault is still reported at the 201st opener, position 201.
        QTest::newRow("30,000 parentheses")
            << QString("(").repeated(30000) + "QTE" + QString(")").repeated(30000) << QString() << p.arg(201);
        QTest::newRow("10,000 NOT") << QString("NOT ").repeated(10000) + "ACTIF" << QString() << p.arg(801);
        // The unclosed calls are refused for their depth at position 801 before a missing ')'
        // could be reported.
        QTest::newRow("10,000 calls, unclosed") << QString("LEN(").repeated(10000) << QString() << p.arg(801);
        // A long chain of operators needs no parenthesis but makes a deep tree.
        const QString chain = "Expression de groupe incorrecte : plus de 1000 opérations imbriquées, "
                              "simplifiez l'expression (position %1)";
        // 1001 terms of 3 sum to 3003, and 1000 operators are still accepted.
        QTest::newRow("1,000 additions") << "QTE" + QString(" + QTE").repeated(1000) << "3003" << QString();
        // "QTE" is 3 characters and each " + QTE" is 6. After 1000 of them, the space and then the
        // 1001st operator sit at positions 6004 and 6005, and 6005 is the position reported.
        QTest::newRow("1,001 additions") << "QTE" + QString(" + QTE").repeated(1001) << QString()
                                         << chain.arg(3 + 1000 * 6 + 2);
        QTest::newRow("100,000 subtractions")
            << "QTE" + QString(" - QTE").repeated(100000) << QString() << chain.arg(3 + 1000 * 6 + 2);
        // With "ACTIF" at 5 characters and " AND ACTIF" at 10, the 1001st AND starts at 5 + 10000
        // + 2.
        QTest::newRow("100,000 ANDs") << "ACTIF" + QString(" AND ACTIF").repeated(100000) << QString()
                                      << chain.arg(5 + 1000 * 10 + 2);
    }
    void nesting()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        MemoryRowSource rows = row();
        try {
            const Expression e = Expression::compile(expression, rows.fieldNames());
            // A row that expects a refusal fails here if compile succeeded.
            QVERIFY2(message.isEmpty(), "no error raised");
            // Only accepted rows reach evaluation. Their value is compared with the text column.
            QTEST(Expression::toText(e.evaluate(rows)), "text");
        } catch (const ExpressionError& error) {
            // Refused rows are checked against the full message, prefix and position included.
            QCOMPARE(error.message(), message);
        }
    }

    // Counts and positions given as huge, infinite or undefined numbers are
    // held within the text: the whole text, nothing, or what lies between.
    void outOfRangeArguments_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        // GRAND is 1e30, INFINI is infinite and INDEF is not a number (fields built in
        // outOfRangeArguments). A huge count takes the whole text, and a hugely negative one takes
        // nothing.
        QTest::newRow("LEFT 1e30") << "LEFT(NOM, GRAND)" << "Dupont";
        QTest::newRow("LEFT -1e30") << "LEFT(NOM, -GRAND)" << "";
        QTest::newRow("LEFT infinite") << "LEFT(NOM, INFINI)" << "Dupont";
        // A count that is not a number gives an empty text, like a count of zero.
        QTest::newRow("LEFT not a number") << "LEFT(NOM, INDEF)" << "";
        QTest::newRow("RIGHT 1e30") << "RIGHT(NOM, GRAND)" << "Dupont";
        QTest::newRow("RIGHT -infinite") << "RIGHT(NOM, -INFINI)" << "";
        QTest::newRow("COPY length 1e30") << "COPY(NOM, 2, GRAND)" << "upont";
        // A start far before the text is brought to the first character, so 3 characters from
        // there give "Dup".
        QTest::newRow("COPY start -1e30") << "COPY(NOM, -GRAND, 3)" << "Dup";
        QTest::newRow("COPY start 1e30") << "COPY(NOM, GRAND, 3)" << "";
        QTest::newRow("COPY length infinite") << "COPY(NOM, 3, INFINI)" << "pont";
        // A start that is not a number reads from the first character, giving the same "Du" as
        // SUBSTR(NOM, 1, 2).
        QTest::newRow("SUBSTR start not a number") << "SUBSTR(NOM, INDEF, 2)" << "Du";
        QTest::newRow("SUBSTR length not a number") << "SUBSTR(NOM, 1, INDEF)" << "";
        // Huge decimals are held to fifteen places. Negative infinite or undefined decimals give
        // none.
        QTest::newRow("STR decimals 1e30") << "STR(2.25, GRAND)" << "2,250000000000000";
        QTest::newRow("STR decimals -infinite") << "STR(2.25, -INFINI)" << "2";
        QTest::newRow("STR decimals not a number") << "STR(2.25, INDEF)" << "2";
    }
    void outOfRangeArguments()
    {
        QFETCH(QString, expression);
        // qQNaN gives the undefined value read as INDEF.
        MemoryRowSource rows({"NOM", "GRAND", "INFINI", "INDEF"},
                             {{"Dupont", 1e30, qInf(), qQNaN()}});
        rows.next();
        const Expression e = Expression::compile(expression, rows.fieldNames());
        QTEST(Expression::toText(e.evaluate(rows)), "text");
    }

    void groupValues_data()
    {
        // sameValue decides whether two values are one group value.
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        // Numbers compare by value whatever their stored type, so 3 and 3.0 match.
        QTest::newRow("int and double of one value") << QVariant(3) << QVariant(3.0) << true;
        QTest::newRow("texts differ in case") << QVariant("Lyon") << QVariant("LYON") << false;
        // sameValue keeps null and an empty text apart, yet the report test
        // nullAndEmptyTextAreOneGroup expects the engine to put such rows in one group.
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

// Runs this class and returns its qExec status. The main of tst_report calls it after creating the
// QApplication.
int runExpressionTests(int argc, char** argv)
{
    TestExpression test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_expression.moc"

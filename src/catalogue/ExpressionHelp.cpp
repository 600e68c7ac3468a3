/*
 * Builds the group expression help as HTML and shows it in a non-modal dialog. The FROM's fields,
 * or the reason they are unknown, come first. Then a one-row sample source is built from the
 * language's own sample fields and values, and every operator's and every function's example is
 * compiled and evaluated against it into a table row. ExpressionHelp renders that HTML in its text
 * browser, again only when the fields or the problem change.
 */
#include "catalogue/ExpressionHelp.h"

#include "catalogue/ExpressionCheck.h"
#include "report/Expression.h"
#include "report/RowSource.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace catalogue {

namespace {

// One table row: syntax, meaning, example and its value on the sample row
// (`sample` positioned on its row).
QString entryRow(const report::LanguageEntry& entry, const report::MemoryRowSource& sample)
{
    const QString example = QString::fromUtf8(entry.example);
    QString value;
    // A failing example shows its error text in the Value column instead of stopping the whole
    // help.
    try {
        value = report::Expression::toText(
            report::Expression::compile(example, sample.fieldNames()).evaluate(sample));
    } catch (const report::ExpressionError& error) {
        value = error.detail();
    }
    // An example whose value is empty shows "(vide)" so the cell is never blank.
    return QStringLiteral("<tr><td><code>%1</code></td><td>%2</td><td><code>%3</code></td><td>%4</td></tr>")
        .arg(QString::fromUtf8(entry.syntax).toHtmlEscaped(), QString::fromUtf8(entry.meaning).toHtmlEscaped(),
             example.toHtmlEscaped(), value.isEmpty() ? QStringLiteral("(vide)") : value.toHtmlEscaped());
}

QString tableHead()
{
    return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                          "<tr><th>Écriture</th><th>Sens</th><th>Exemple</th><th>Valeur</th></tr>");
}

} // namespace

QString expressionHelpHtml(const FromFields& fields)
{
    using report::Expression;
    QString html = QStringLiteral("<h3>Champs du FROM</h3><p>");
    html += fields.known ? fields.names.join(QStringLiteral(", ")).toHtmlEscaped()
                         : fields.problem.toHtmlEscaped();
    html += QStringLiteral("</p>");

    const QStringList sampleFields = Expression::helpSampleFields();
    const QVariantList sampleValues = Expression::helpSampleValues();
    report::MemoryRowSource sample(sampleFields, {sampleValues});
    // The source holds the single sample row; next() positions it there, which entryRow needs
    // before reading values.
    sample.next();
    QStringList shown;
    for (int i = 0; i < sampleFields.size(); ++i) {
        // Texts quoted, so that their blanks show.
        const QVariant value = sample.value(i);
        const QString text = Expression::toText(value);
        // Only string values are quoted, e.g. a text ab shows as 'ab'; other types appear as
        // toText gives them.
        shown << QStringLiteral("%1 = %2").arg(sampleFields[i], value.typeId() == QMetaType::QString
                                                                     ? u'\'' + text + u'\''
                                                                     : text);
    }
    html += QStringLiteral("<p>Les exemples sont calculés sur une ligne où %1.</p>")
                .arg(shown.join(QStringLiteral(", ")).toHtmlEscaped());

    html += QStringLiteral("<h3>Champs, valeurs et opérateurs</h3>") + tableHead();
    // Operators come before functions, each in its own table with the same heading row.
    for (const report::LanguageEntry& entry : Expression::operators())
        html += entryRow(entry, sample);
    html += QStringLiteral("</table><h3>Fonctions</h3>") + tableHead();
    for (const report::FunctionEntry& function : Expression::functions())
        html += entryRow(function.help, sample);
    html += QStringLiteral("</table><p>Une expression vide ne regroupe pas le rapport. "
                           "Les noms de fonctions s'écrivent en majuscules ou en minuscules.</p>");
    return html;
}

ExpressionHelp::ExpressionHelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExpressionHelp"));
    setWindowTitle(QStringLiteral("Aide : expression de groupe"));
    setModal(false);
    Text = new QTextBrowser(this);
    Text->setObjectName(QStringLiteral("Text"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
    resize(720, 560);
}

void ExpressionHelp::setFields(const FromFields& fields)
{
    // Called at each key typed in the expression: the text (and the reader's
    // place in it) changes only with the fields.
    if (m_shown && m_shownFields == fields.names && m_shownProblem == fields.problem)
        return;
    // m_shown makes the very first call render even when names and problem are both empty.
    m_shown = true;
    m_shownFields = fields.names;
    m_shownProblem = fields.problem;
    Text->setHtml(expressionHelpHtml(fields));
}

} // namespace catalogue

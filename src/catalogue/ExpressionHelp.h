#pragma once
#include <QDialog>
#include <QStringList>

class QTextBrowser;

namespace catalogue {

struct FromFields;

// The group expression language at a glance, for the parameters window:
// the fields of the definition's FROM when they are known, then every
// operator and every function with one example and its value on a sample
// row. Built from the language's own tables, so it lists exactly what the
// parser accepts. Not modal: it stays open beside the edit while typing.
class ExpressionHelp : public QDialog {
    Q_OBJECT
public:
    explicit ExpressionHelp(QWidget* parent = nullptr);

    void setFields(const FromFields& fields);

    QTextBrowser* Text = nullptr;

private:
    bool m_shown = false;
    QStringList m_shownFields;
    QString m_shownProblem;
};

// The help's text (HTML).
QString expressionHelpHtml(const FromFields& fields);

} // namespace catalogue

/*
 * Compiles and evaluates a small expression language over the fields of a row. tokenize turns the
 * text into tokens carrying 1-based positions. Parser builds a tree of Node values from them by
 * recursive descent, resolving field names to indices. eval then walks that tree for one row of a
 * RowSource. Values are loosely typed QVariants: numbers become doubles, + joins texts, and failed
 * conversions give 0, empty text or null rather than errors. Faults in the text raise
 * ExpressionError with the position of the offending token, and nesting and height limits bound
 * the recursion of both parsing and evaluation.
 */
#include "report/Expression.h"
#include "report/VariantKinds.h"

#include "common/FormatSettings.h"
#include "report/RowSource.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <vector>

namespace report {

// The base error receives the full sentence with its prefix; m_detail keeps the same fault and
// position without it.
ExpressionError::ExpressionError(const QString& fault, int position)
    : common::Error(QStringLiteral("Expression de groupe incorrecte : %1 (position %2)").arg(fault).arg(position)),
      m_detail(QStringLiteral("%1 (position %2)").arg(fault).arg(position)),
      m_position(position)
{
}

// A node of the compiled expression tree.
struct Expression::Node {
    // Literal nodes use literal and Field nodes use field; Unary, Binary and Call nodes use op and
    // args.
    enum class Kind { Literal, Field, Unary, Binary, Call };
    Kind kind = Kind::Literal;
    QVariant literal;
    int field = -1;
    QString op;  // operator or upper-cased function name
    std::vector<std::unique_ptr<Node>> args;
    int height = 0;  // operators between this node and its deepest leaf
};

namespace {

using Node = Expression::Node;
using NodePtr = std::unique_ptr<Node>;

enum class Tok { End, Number, Text, Name, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text;
    // Holds the value of a Number token. On Name tokens it is 1 when the name was bracketed and 0
    // otherwise.
    double number = 0.0;
    int pos = 1;  // 1-based
};

// Evaluating and releasing the tree recurse once per level, and parsing once
// per nested construct: both are bounded so that no stored expression can
// exhaust the stack.
constexpr int kMaxNesting = 200;   // parentheses, NOT, signs, function calls
// Left-associative chains such as a+b+c are built in a loop, so they add no parser nesting but
// grow the tree one level per operator. This cap on height covers them.
constexpr int kMaxHeight = 1000;   // operators chained one inside another

[[noreturn]] void fail(const QString& what, int pos)
{
    throw ExpressionError(what, pos);
}

std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    // Scans left to right, skipping spaces, and each branch consumes one token and records its
    // start. The list always ends with an End token placed just past the text.
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i + 1;
        // Reads digits with at most one decimal point; a leading point needs a digit after it. No
        // sign or exponent is read here, so -3 is unary minus applied to 3.
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            t.number = t.text.toDouble();
            i = j;
        } else if (c == u'\'' || c == u'"') {
            // Either quote opens a text that only the same quote closes. A doubled quote stands
            // for one literal quote, so 'l''été' gives l'été.
            int j = i + 1;
            QString text;
            for (;;) {
                if (j >= n)
                    fail(QStringLiteral("texte non terminé"), t.pos);
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                text += s[j++];
            }
            t.kind = Tok::Text;
            t.text = text;
            i = j;
        } else if (c == u'[') {
            // The name runs to the first ']' without nesting and is trimmed, so [ Code postal ]
            // names Code postal.
            const qsizetype close = s.indexOf(u']', i + 1);
            if (close < 0)
                fail(QStringLiteral("crochet fermant attendu"), t.pos);
            t.kind = Tok::Name;
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            t.number = 1;  // bracketed: always a field, never a keyword
            i = int(close) + 1;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            t.kind = Tok::Name;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == u'(') {
            t.kind = Tok::LParen;
            ++i;
        } else if (c == u')') {
            t.kind = Tok::RParen;
            ++i;
        } else if (c == u',' || c == u';') {
            // A semicolon is accepted wherever a comma is.
            t.kind = Tok::Comma;
            ++i;
        } else if (c == u'<' || c == u'>') {
            t.kind = Tok::Op;
            t.text = c;
            ++i;
            // This forms <=, >= and <>. Any other character after < or > becomes its own token, so
            // >< is two operators.
            if (i < n && (s[i] == u'=' || (c == u'<' && s[i] == u'>')))
                t.text += s[i++];
        } else if (QStringLiteral("+-*/=").contains(c)) {
            t.kind = Tok::Op;
            t.text = c;
            ++i;
        } else {
            // Any other character, such as '!', stops tokenizing and reports its position.
            fail(QStringLiteral("caractère inattendu '%1'").arg(c), t.pos);
        }
        out.push_back(t);
    }
    Token end;
    end.pos = n + 1;
    out.push_back(end);
    return out;
}

// The functions, with their help. Names are matched ignoring case.
constexpr FunctionEntry kFunctions[] = {
    {"UPPER", 1, 1, {"UPPER(texte)", "le texte en majuscules", "UPPER(Ville)"}},
    {"LOWER", 1, 1, {"LOWER(texte)", "le texte en minuscules", "LOWER(Ville)"}},
    {"TRIM", 1, 1, {"TRIM(texte)", "le texte sans les espaces du début et de la fin", "TRIM(Nom)"}},
    {"COPY", 3, 3,
     {"COPY(texte, début, longueur)", "une partie du texte (début à partir de 1)", "COPY(Ville, 2, 3)"}},
    {"SUBSTR", 3, 3, {"SUBSTR(texte, début, longueur)", "comme COPY", "SUBSTR([Code postal], 1, 2)"}},
    {"LEFT", 2, 2, {"LEFT(texte, n)", "les n premiers caractères", "LEFT([Code postal], 2)"}},
    {"RIGHT", 2, 2, {"RIGHT(texte, n)", "les n derniers caractères", "RIGHT([Code postal], 3)"}},
    {"LEN", 1, 1, {"LEN(texte)", "le nombre de caractères", "LEN(Ville)"}},
    {"STR", 1, 2,
     {"STR(nombre) STR(nombre, décimales)", "le nombre en texte, avec le nombre de décimales donné",
      "STR(Montant, 2)"}},
    {"YEAR", 1, 1, {"YEAR(date)", "l'année (vide si ce n'est pas une date)", "YEAR(DateFacture)"}},
    {"MONTH", 1, 1, {"MONTH(date)", "le mois, de 1 à 12", "MONTH(DateFacture)"}},
    {"DAY", 1, 1, {"DAY(date)", "le jour du mois", "DAY(DateFacture)"}},
    {"IF", 3, 3,
     {"IF(condition, si vrai, si faux)", "la deuxième valeur si la condition est vraie, sinon la troisième",
      "IF(Montant > 1000, 'gros', 'petit')"}},
};

constexpr LanguageEntry kOperators[] = {
    {"Nom  [Nom avec espaces]",
     "la valeur d'un champ du FROM (majuscules indifférentes ; crochets pour un nom avec espaces ou symboles)",
     "[Code postal]"},
    {"'texte'  \"texte\"", "un texte ; une apostrophe dans le texte s'écrit deux fois", "'l''été'"},
    {"12  3.5", "un nombre, le point pour les décimales", "Quantite * 1.5"},
    {"TRUE FALSE  VRAI FAUX", "vrai et faux", "Payee = VRAI"},
    {"+", "additionne deux nombres ; joint deux textes (un texte d'un côté suffit)",
     "Ville + ' ' + [Code postal]"},
    {"-  *  /", "soustrait, multiplie, divise (une division par zéro donne une valeur vide)",
     "Montant / Quantite"},
    {"=  <>", "égal, différent ; les textes sont comparés exactement, majuscules comprises", "Ville <> 'LYON'"},
    {"<  >  <=  >=", "compare des nombres, des dates ou des textes", "Montant >= 1000"},
    {"AND  OR  NOT", "et, ou, non", "Payee AND NOT (Quantite > 5)"},
    {"( )", "font le calcul du dedans en premier ; les paramètres d'une fonction se séparent par , ou ;",
     "(Quantite + 1) * 2"},
};

const FunctionEntry* findFunction(const QString& name)
{
    for (const auto& f : kFunctions)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

bool isKeyword(const Token& t, const char* word)
{
    // Bracketed names carry number 1, so [AND] and [VRAI] stay field names.
    return t.kind == Tok::Name && t.number == 0
           && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Recursive descent, one level per precedence:
// OR < AND < NOT < comparison < + - < * / < unary - < primary.
class Parser {
public:
    // With `anyField`, every name is taken for a field (index 0).
    Parser(std::vector<Token> tokens, const QStringList& fields, bool anyField = false)
        : m_t(std::move(tokens)), m_fields(fields), m_anyField(anyField)
    {
    }

    NodePtr parseAll()
    {
        // Empty or all-blank text has only the End token.
        if (peek().kind == Tok::End)
            fail(QStringLiteral("expression vide"), 1);
        NodePtr root = orExpr();
        // Every token must be used. In a = b = c the comparison stops after one operator, so the
        // second = is reported here as unexpected.
        if (peek().kind != Tok::End)
            fail(QStringLiteral("'%1' inattendu").arg(describe(peek())), peek().pos);
        return root;
    }

private:
    const Token& peek() const { return m_t[m_i]; }
    Token take() { return m_t[m_i++]; }

    static QString describe(const Token& t)
    {
        switch (t.kind) {
        case Tok::LParen: return QStringLiteral("(");
        case Tok::RParen: return QStringLiteral(")");
        case Tok::Comma: return QStringLiteral(",");
        case Tok::Text: return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        default: return t.text;
        }
    }

    // Counts one nesting level for the lifetime of the guard.
    class Nesting {
    public:
        // The depth rises on entry to each parenthesis, NOT, sign or call and falls when the guard
        // leaves scope. It therefore counts constructs open at once, not their total.
        Nesting(Parser& parser, int pos) : m_parser(parser)
        {
            if (++m_parser.m_depth > kMaxNesting)
                fail(QStringLiteral("plus de %1 niveaux imbriqués, simplifiez l'expression").arg(kMaxNesting),
                     pos);
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    // Gives `n` its height from its operands; refuses a tree too deep to
    // evaluate safely.
    static NodePtr sealed(NodePtr n, int pos)
    {
        // Leaves have height 0. Example: in a + b * c the * node gets 1 and the + node 2. A chain
        // of 1001 additions reaches height 1001 and is refused.
        int height = 0;
        for (const NodePtr& arg : n->args)
            height = std::max(height, arg->height);
        n->height = height + 1;
        if (n->height > kMaxHeight)
            fail(QStringLiteral("plus de %1 opérations imbriquées, simplifiez l'expression").arg(kMaxHeight),
                 pos);
        return n;
    }

    static NodePtr binary(const Token& op, NodePtr a, NodePtr b)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Binary;
        // AND and OR arrive as Name tokens in any case and are upper-cased, so the evaluator can
        // match them exactly.
        n->op = op.kind == Tok::Name ? op.text.toUpper() : op.text;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return sealed(std::move(n), op.pos);
    }

    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (isKeyword(peek(), "OR")) {
            const Token op = take();
            left = binary(op, std::move(left), andExpr());
        }
        return left;
    }

    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (isKeyword(peek(), "AND")) {
            const Token op = take();
            left = binary(op, std::move(left), notExpr());
        }
        return left;
    }

    NodePtr notExpr()
    {
        // NOT sits above comparison, so NOT a = b means NOT (a = b). It recurses, so NOT NOT x
        // works, with each level counted against the nesting limit.
        if (isKeyword(peek(), "NOT")) {
            const Token op = take();
            const Nesting nesting(*this, op.pos);
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Unary;
            n->op = QStringLiteral("NOT");
            n->args.push_back(notExpr());
            return sealed(std::move(n), op.pos);
        }
        return comparison();
    }

    NodePtr comparison()
    {
        NodePtr left = additive();
        static const QStringList ops = {"=", "<>", "<", ">", "<=", ">="};
        // An if rather than a loop means comparisons do not chain.
        if (peek().kind == Tok::Op && ops.contains(peek().text)) {
            const Token op = take();
            left = binary(op, std::move(left), additive());
        }
        return left;
    }

    NodePtr additive()
    {
        NodePtr left = multiplicative();
        while (peek().kind == Tok::Op && (peek().text == u"+" || peek().text == u"-")) {
            const Token op = take();
            left = binary(op, std::move(left), multiplicative());
        }
        return left;
    }

    NodePtr multiplicative()
    {
        NodePtr left = unary();
        while (peek().kind == Tok::Op && (peek().text == u"*" || peek().text == u"/")) {
            const Token op = take();
            left = binary(op, std::move(left), unary());
        }
        return left;
    }

    NodePtr unary()
    {
        // Signs bind tighter than * and /, so -a * b is (-a) * b. A plus sign adds no node but
        // still counts towards the nesting limit.
        if (peek().kind == Tok::Op && (peek().text == u"-" || peek().text == u"+")) {
            const Token op = take();
            const Nesting nesting(*this, op.pos);
            NodePtr operand = unary();
            if (op.text == u"+")
                return operand;
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Unary;
            n->op = op.text;
            n->args.push_back(std::move(operand));
            return sealed(std::move(n), op.pos);
        }
        return primary();
    }

    NodePtr primary()
    {
        // Numbers are stored as doubles, texts as QString and booleans as bool.
        const Token t = take();
        auto n = std::make_unique<Node>();
        switch (t.kind) {
        case Tok::Number:
            n->literal = t.number;
            return n;
        case Tok::Text:
            n->literal = t.text;
            return n;
        case Tok::LParen: {
            const Nesting nesting(*this, t.pos);
            NodePtr inner = orExpr();
            expect(Tok::RParen, QStringLiteral("')' attendue"));
            return inner;
        }
        case Tok::Name:
            // A bracketed name is never a call. In [X](1), [X] parses as a field and parseAll then
            // reports the parenthesis as unexpected.
            if (peek().kind == Tok::LParen && t.number == 0)
                return call(t);
            // The boolean words are matched before field lookup, so a field with one of these
            // names must be written in brackets.
            if (isKeyword(t, "TRUE") || isKeyword(t, "VRAI")) {
                n->literal = true;
                return n;
            }
            if (isKeyword(t, "FALSE") || isKeyword(t, "FAUX")) {
                n->literal = false;
                return n;
            }
            n->kind = Node::Kind::Field;
            n->field = fieldIndex(t.text);
            if (n->field < 0)
                fail(QStringLiteral("champ inconnu '%1'").arg(t.text), t.pos);
            return n;
        case Tok::End:
            fail(QStringLiteral("expression incomplète"), t.pos);
        default:
            fail(QStringLiteral("'%1' inattendu").arg(describe(t)), t.pos);
        }
    }

    NodePtr call(const Token& name)
    {
        // The name is checked before '(' is consumed, so an unknown function is reported at its
        // name.
        const FunctionEntry* fn = findFunction(name.text);
        if (!fn)
            fail(QStringLiteral("fonction inconnue '%1'").arg(name.text), name.pos);
        take();  // (
        const Nesting nesting(*this, name.pos);
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Call;
        // The node keeps the table's spelling, so evalCall matches whatever case was typed.
        n->op = QString::fromLatin1(fn->name);
        // Empty parentheses give zero arguments, which every function in the table refuses.
        if (peek().kind != Tok::RParen) {
            n->args.push_back(orExpr());
            while (peek().kind == Tok::Comma) {
                take();
                n->args.push_back(orExpr());
            }
        }
        expect(Tok::RParen, QStringLiteral("')' attendue"));
        const int count = int(n->args.size());
        if (count < fn->minArgs || count > fn->maxArgs) {
            // Example: STR accepts one or two arguments and is reported as "1 ou 2".
            const QString wanted = fn->minArgs == fn->maxArgs
                                       ? QString::number(fn->minArgs)
                                       : QStringLiteral("%1 ou %2").arg(fn->minArgs).arg(fn->maxArgs);
            fail(QStringLiteral("la fonction %1 attend %2 paramètre(s)").arg(n->op, wanted), name.pos);
        }
        return sealed(std::move(n), name.pos);
    }

    void expect(Tok kind, const QString& message)
    {
        if (peek().kind != kind)
            fail(message, peek().pos);
        take();
    }

    int fieldIndex(const QString& name) const
    {
        if (m_anyField)
            return 0;
        // The first case-insensitive match wins, so duplicate names resolve to the lower index.
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    std::vector<Token> m_t;
    std::size_t m_i = 0;
    // Held by reference, so the list must outlive the parser; each parser lives for a single
    // compile or checkSyntax call.
    const QStringList& m_fields;
    bool m_anyField;
    int m_depth = 0;  // nested constructs open at the current token
};

// --- evaluation -----------------------------------------------------------

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar
           || v.typeId() == QMetaType::QByteArray;
}

bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

double toNumber(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (isText(v)) {
        bool ok = false;
        // Text is trimmed and read with a dot as the decimal point. Text that is not a number
        // counts as 0; for example "12,5" gives 0.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return v.toDouble();
}

bool toBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    // Numbers are true when non-zero; other types follow QVariant::toBool.
    if (isNumeric(v))
        return v.toDouble() != 0.0;
    return v.toBool();
}

QDate toDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (isText(v)) {
        const QString s = v.toString().trimmed();
        // The ISO form is tried first, then the configured short date format.
        QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(s, common::formatSettings().shortDateFormat);
        return d;
    }
    return {};
}

QString numberText(double d)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3 before the dot is
    // swapped for the configured separator.
    QString s = QString::number(d, 'g', 15);
    s.replace(u'.', common::formatSettings().decimalSeparator);
    return s;
}

// -1, 0 or 1.
int compareValues(const QVariant& a, const QVariant& b)
{
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Dates compare as date-times, with a plain date counting as its start of day.
    if (isDate(a) && isDate(b))
        return sign(a.toDateTime().isValid() ? a.toDateTime() : a.toDate().startOfDay(),
                    b.toDateTime().isValid() ? b.toDateTime() : b.toDate().startOfDay());
    const bool aNum = isNumeric(a) || a.typeId() == QMetaType::Bool;
    const bool bNum = isNumeric(b) || b.typeId() == QMetaType::Bool;
    // Numbers and booleans compare numerically, and a null beside a number counts as 0. Two nulls,
    // or a text beside a number, fall through to text order. So '9' against 10 compares "9" with
    // "10" and comes out greater.
    if ((aNum || a.isNull()) && (bNum || b.isNull()) && (aNum || bNum))
        return sign(toNumber(a), toNumber(b));
    // QString ordering goes by character code, so case matters.
    return sign(Expression::toText(a), Expression::toText(b));
}

// A count or a position from a real value, rounded down and held within
// [lo, hi]; not a number counts as 0. Converting a real that does not fit the
// integer type would be undefined, so the clamp is done on the real.
qint64 clampedCount(double value, qint64 lo, qint64 hi)
{
    if (std::isnan(value))
        value = 0.0;
    value = std::floor(value);
    if (value <= double(lo))
        return lo;
    if (value >= double(hi))
        return hi;
    return qint64(value);
}

QVariant eval(const Node& n, const RowSource& rows);

QVariant evalCall(const Node& n, const RowSource& rows)
{
    const QString& f = n.op;
    auto arg = [&](int i) { return eval(*n.args[i], rows); };
    auto text = [&](int i) { return Expression::toText(arg(i)); };
    if (f == u"IF")
        return toBool(arg(0)) ? arg(1) : arg(2);
    if (f == u"UPPER")
        return text(0).toUpper();
    if (f == u"LOWER")
        return text(0).toLower();
    if (f == u"TRIM")
        return text(0).trimmed();
    if (f == u"LEN")
        return double(text(0).size());
    if (f == u"COPY" || f == u"SUBSTR") {
        const QString s = text(0);
        const qint64 size = s.size();
        // Example: COPY('Lyon', 0, 10) clamps start to 1 and length to 4, giving Lyon. A start of
        // 6 clamps to 5, which is past the end, giving empty text.
        const qint64 start = clampedCount(toNumber(arg(1)), 1, size + 1);
        const qint64 len = clampedCount(toNumber(arg(2)), 0, size);
        if (len == 0 || start > size)
            return QString();
        return s.mid(start - 1, len);
    }
    if (f == u"LEFT" || f == u"RIGHT") {
        const QString s = text(0);
        // A negative n is clamped to 0 and gives empty text.
        const qint64 len = clampedCount(toNumber(arg(1)), 0, s.size());
        return f == u"LEFT" ? s.left(len) : s.right(len);
    }
    if (f == u"STR") {
        const QVariant v = arg(0);
        if (n.args.size() == 2) {
            // Example: STR(1250.5, 2) gives 1250.50 with the configured separator. The number of
            // decimals is held to 0..15.
            const int decimals = int(clampedCount(toNumber(arg(1)), 0, 15));
            QString s = QString::number(toNumber(v), 'f', decimals);
            s.replace(u'.', common::formatSettings().decimalSeparator);
            return s;
        }
        return Expression::toText(v);
    }
    // YEAR, MONTH, DAY
    const QDate d = toDate(arg(0));
    // A value that does not read as a date gives a null result rather than an error.
    if (!d.isValid())
        return {};
    if (f == u"YEAR")
        return double(d.year());
    if (f == u"MONTH")
        return double(d.month());
    return double(d.day());
}

QVariant evalBinary(const Node& n, const RowSource& rows)
{
    const QString& op = n.op;
    // AND and OR stop after the left side when it decides the result, as C++ && and || do.
    if (op == u"AND")
        return toBool(eval(*n.args[0], rows)) && toBool(eval(*n.args[1], rows));
    if (op == u"OR")
        return toBool(eval(*n.args[0], rows)) || toBool(eval(*n.args[1], rows));
    const QVariant a = eval(*n.args[0], rows);
    const QVariant b = eval(*n.args[1], rows);
    if (op == u"+") {
        // A text on either side makes + a join, so 'Lyon' + 69001 gives Lyon69001.
        if (isText(a) || isText(b))
            return Expression::toText(a) + Expression::toText(b);
        return toNumber(a) + toNumber(b);
    }
    if (op == u"-")
        return toNumber(a) - toNumber(b);
    if (op == u"*")
        return toNumber(a) * toNumber(b);
    if (op == u"/") {
        const double d = toNumber(b);
        // Division by zero yields null, which prints as empty text.
        if (d == 0.0)
            return {};
        return toNumber(a) / d;
    }
    const int c = compareValues(a, b);
    if (op == u"=")
        return c == 0;
    if (op == u"<>")
        return c != 0;
    if (op == u"<")
        return c < 0;
    if (op == u">")
        return c > 0;
    if (op == u"<=")
        return c <= 0;
    return c >= 0;
}

QVariant eval(const Node& n, const RowSource& rows)
{
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.literal;
    case Node::Kind::Field: {
        const QVariant v = rows.value(n.field);
        // Integer and other numeric field values become doubles, so arithmetic inside the tree
        // always works on doubles.
        if (isNumeric(v) && v.typeId() != QMetaType::Double)
            return v.toDouble();
        return v;
    }
    case Node::Kind::Unary:
        if (n.op == u"NOT")
            return !toBool(eval(*n.args[0], rows));
        // Unary minus converts its operand with toNumber, so a non-numeric text negates to zero.
        return -toNumber(eval(*n.args[0], rows));
    case Node::Kind::Binary:
        return evalBinary(n, rows);
    case Node::Kind::Call:
        return evalCall(n, rows);
    }
    return {};
}

} // namespace

// Defined here, where Node is complete, so the owning pointer to the tree can be moved and
// destroyed.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::compile(const QString& text, const QStringList& fieldNames)
{
    Expression e;
    e.m_text = text;
    // The whole text is tokenized before parsing starts, so a bad character anywhere is reported
    // ahead of any syntax fault.
    Parser parser(tokenize(text), fieldNames);
    e.m_root = parser.parseAll();
    return e;
}

void Expression::checkSyntax(const QString& text)
{
    static const QStringList noFields;
    // Every name counts as field 0, so only the structure is checked: unknown field names pass,
    // while Ville + is reported as incomplete.
    Parser parser(tokenize(text), noFields, true);
    parser.parseAll();
}

std::span<const FunctionEntry> Expression::functions()
{
    return kFunctions;
}

std::span<const LanguageEntry> Expression::operators()
{
    return kOperators;
}

QStringList Expression::helpSampleFields()
{
    // Index-aligned with helpSampleValues: value i belongs to field i, seven of each.
    return {QStringLiteral("Nom"), QStringLiteral("Ville"), QStringLiteral("Code postal"),
            QStringLiteral("Montant"), QStringLiteral("Quantite"), QStringLiteral("Payee"),
            QStringLiteral("DateFacture")};
}

QVariantList Expression::helpSampleValues()
{
    return {QStringLiteral(" Dupont "), QStringLiteral("Lyon"), QStringLiteral("69001"), 1250.5, 4, true,
            QDate(2024, 7, 9)};
}

int Expression::singleField() const
{
    // Only a bare field gives its index: [Ville] yields that field's index, while Ville + ''
    // yields -1.
    return m_root && m_root->kind == Node::Kind::Field ? m_root->field : -1;
}

QVariant Expression::evaluate(const RowSource& rows) const
{
    // A default-constructed expression evaluates to null.
    return m_root ? eval(*m_root, rows) : QVariant();
}

bool Expression::sameValue(const QVariant& a, const QVariant& b)
{
    // A null equals only another null, so sameValue(null, 0) is false even though compareValues
    // ranks the two as equal.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Two texts compare by exact content.
    if (isText(a) && isText(b))
        return a.toString() == b.toString();
    return compareValues(a, b) == 0;
}

QString Expression::toText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    case QMetaType::QDate:
        return value.toDate().toString(common::formatSettings().shortDateFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString s = dt.date().toString(common::formatSettings().shortDateFormat);
        // A date-time at midnight prints as the date alone.
        if (dt.time() != QTime(0, 0))
            s += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return s;
    }
    default:
        // Numbers use numberText: fifteen significant digits and the configured separator.
        if (isNumeric(value))
            return numberText(value.toDouble());
        return value.toString();
    }
}

} // namespace report

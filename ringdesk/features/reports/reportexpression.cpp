// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/reportexpression.h"

#include "common/tranlang.h"

#include <algorithm>

namespace report {

namespace {

// Variables expand by recursion, one level per variable. When a chain of variables reaches 16
// levels it is reported as a self-reference, which is how a variable that names itself, directly
// or through others, comes to an end.
constexpr int kMaxVariableDepth = 16;
// Brackets and variables nest this deep at most: each level is a few stack frames.
constexpr int kMaxNesting = 256;
// The work one text may take, in characters read and produced: variables that use each other several
// times would otherwise grow exponentially within the depth limit.
constexpr qsizetype kMaxTextWork = 1 << 20;

// Builds the error shown when a text's work budget is used up, naming the limit that applied to
// this text.
QString tooLong(qsizetype limit)
{
    return TranFormat(QStringLiteral("ReportExprTooLong"), QStringLiteral("文本超过 %s 个字符"),
                      {QString::number(limit)});
}

// Shared by every evaluator of one text.
struct Work {
    // Counts down as values are charged, and may go below zero; once it is negative every later
    // charge fails.
    qsizetype left = kMaxTextWork;
    // Kept apart from `left` so that the error can report the budget the text started with, which
    // is less than kMaxTextWork when the caller passed a smaller `workLeft`.
    qsizetype limit = kMaxTextWork;
};

struct Value {
    QString text;
    // Decides what '+' does: two numbers are added, and anything else is joined as text.
    bool number = false;
};

// A small recursive-descent reader: expr := operand ('+' operand)*;
// operand := text | number | '(' expr ')' | name ['.' (name | "quoted")].
class Evaluator {
public:
    // Holds references to the source, the context and the shared work, so all three must outlive
    // the evaluator. Nesting starts from the caller's count, so brackets inside a variable's
    // expression count towards the same limit as the brackets around it.
    Evaluator(const QString& source, const ExpressionContext& context, int depth, int nesting, Work& work)
        : m_s(source), m_context(context), m_depth(depth), m_nesting(nesting), m_work(work)
    {
    }

    // An empty or all-space expression evaluates to an empty text. Otherwise one expression is
    // parsed; any error recorded on the way is returned in place of the value.
    ExpressionResult run()
    {
        skipSpace();
        if (atEnd())
            return {true, QString()};
        Value v = expression();
        skipSpace();
        // Input left over after a complete expression is an error. For example, in "1 2" the
        // expression stops before "2", and the leftover "2" is reported.
        if (m_error.isEmpty() && !atEnd())
            m_error = unexpected();
        if (!m_error.isEmpty())
            return {false, m_error};
        return {true, v.text};
    }

private:
    bool atEnd() const { return m_pos >= m_s.size(); }
    QString unexpected() const
    {
        return TranFormat(QStringLiteral("ReportExprUnexpected"), QStringLiteral("多余的“%s”"),
                          {m_s.mid(m_pos)});
    }
    // At the end this returns a null QChar, so tests such as peek() == u'+' are simply false there
    // instead of reading past the string.
    QChar peek() const { return atEnd() ? QChar() : m_s[m_pos]; }
    void skipSpace()
    {
        while (!atEnd() && m_s[m_pos].isSpace())
            ++m_pos;
    }
    // '#' counts as a name character so that system names like Page# and Line# read as one name.
    static bool nameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }

    // Reads operands left to right. Numbers are added for as long as both sides are numbers; once
    // a text appears, the rest of the sum is joined as text. For example, 1 + 2 + 'x' gives "3x",
    // while 'x' + 1 + 2 gives "x12".
    Value expression()
    {
        Value v = operand();
        skipSpace();
        while (m_error.isEmpty() && peek() == u'+') {
            ++m_pos;
            const Value right = operand();
            if (!m_error.isEmpty())
                break;
            if (v.number && right.number) {
                v.text = formatNumber(v.text.toDouble() + right.text.toDouble());
            } else {
                v.text += right.text;  // appends: a long sum stays linear
                v.number = false;
            }
            skipSpace();
        }
        return v;
    }

    // Up to 15 significant digits in 'g' form, so trailing zeros go away: 3 stays "3" and 0.1 +
    // 0.2 prints as "0.3".
    static QString formatNumber(double d) { return QString::number(d, 'g', 15); }

    // Charges the work of one value; false (with the error) once the text's work is used up.
    bool charge(qsizetype amount)
    {
        m_work.left -= amount + 1;
        if (m_work.left >= 0)
            return true;
        if (m_error.isEmpty())
            m_error = tooLong(m_work.limit);
        return false;
    }

    // Every operand is charged once it is read. A bracketed group is therefore charged for its
    // inner operands and again for its result, which is what keeps repeated nesting from growing
    // the output without limit.
    Value operand()
    {
        Value v = plainOperand();
        if (m_error.isEmpty() && !charge(v.text.size()))
            return {};
        return v;
    }

    // Chooses the kind of operand from its first non-space character.
    Value plainOperand()
    {
        skipSpace();
        if (atEnd()) {
            m_error = TranText(QStringLiteral("ReportExprValueMissing"), QStringLiteral("缺少一个值"));
            return {};
        }
        const QChar c = peek();
        // A single-quoted text is never a number, even when its content is digits, so '1' + 2
        // gives "12".
        if (c == u'\'')
            return {quoted(u'\''), false};
        // enter() raises the nesting count before the inner expression is read, and the count is
        // lowered again once it returns.
        if (c == u'(') {
            if (!enter())
                return {};
            ++m_pos;
            Value v = expression();
            --m_nesting;
            skipSpace();
            if (peek() != u')' && m_error.isEmpty())
                m_error = TranText(QStringLiteral("ReportExprParenMissing"), QStringLiteral("缺少“)”"));
            ++m_pos;
            return v;
        }
        if (c.isDigit()) {
            const qsizetype start = m_pos;
            while (!atEnd() && (m_s[m_pos].isDigit() || m_s[m_pos] == u'.'))
                ++m_pos;
            bool ok = false;
            const double d = m_s.mid(start, m_pos - start).toDouble(&ok);
            if (!ok)
                m_error = TranFormat(QStringLiteral("ReportExprBadNumber"), QStringLiteral("无效的数字“%s”"),
                                     {m_s.mid(start, m_pos - start)});
            return {formatNumber(d), true};
        }
        // Either a plain name or a double-quoted one. A following dot turns it into a data set and
        // a field; without a dot, it is looked up as a system value or a variable.
        if (nameChar(c) || c == u'"') {
            const QString first = c == u'"' ? quoted(u'"') : name();
            skipSpace();
            if (peek() == u'.') {
                ++m_pos;
                skipSpace();
                const QString field = peek() == u'"' ? quoted(u'"') : name();
                return dataField(first, field);
            }
            return named(first);
        }
        m_error = unexpected();
        return {};
    }

    // One level deeper; false (with the error) past the limit, before the stack runs out.
    bool enter()
    {
        // Counts both brackets and variable expansions against kMaxNesting.
        if (++m_nesting <= kMaxNesting)
            return true;
        if (m_error.isEmpty())
            m_error = TranFormat(QStringLiteral("ReportExprTooDeep"), QStringLiteral("表达式嵌套超过 %s 层"),
                                 {QString::number(kMaxNesting)});
        return false;
    }

    // Stops at the first character that is not a name character. An empty result is an error, as
    // in set.+1, where no field name follows the dot.
    QString name()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && nameChar(m_s[m_pos]))
            ++m_pos;
        if (start == m_pos && m_error.isEmpty())
            m_error = TranText(QStringLiteral("ReportExprNameMissing"), QStringLiteral("缺少名称"));
        return m_s.mid(start, m_pos - start);
    }

    // A text between quotes; the quote doubled stands for itself.
    QString quoted(QChar quote)
    {
        QString out;
        ++m_pos;
        while (!atEnd()) {
            const QChar c = m_s[m_pos++];
            if (c != quote) {
                out += c;
            } else if (peek() == quote) {
                out += quote;
                ++m_pos;
            } else {
                return out;
            }
        }
        if (m_error.isEmpty())
            m_error = TranFormat(QStringLiteral("ReportExprUnclosed"),
                                 QStringLiteral("文本 %s 没有结束的引号"), {quote + out.left(20)});
        return out;
    }

    Value dataField(const QString& dataSet, const QString& field)
    {
        // After a parse error the callback is not asked about a name that may have been cut short.
        if (!m_error.isEmpty())
            return {};
        QString text;
        // With no field callback, or when it returns false, the field is unknown. The message
        // writes the reference in fieldReference form.
        if (!m_context.field || !m_context.field(dataSet, field, text)) {
            m_error = TranFormat(QStringLiteral("ReportExprUnknownField"), QStringLiteral("未知的字段 %s"),
                                 {fieldReference(dataSet, field)});
            return {};
        }
        return {text, false};
    }

    // Matches system names without regard to case before it looks at variables, so a variable
    // called Page is never reached. Page, TotalPages and Line are numbers, so they add; Date and
    // Time are text.
    Value named(const QString& n)
    {
        if (!m_error.isEmpty())
            return {};
        const auto is = [&n](const char* s) { return n.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
        if (is("Date"))
            return {m_context.printedAt.toString(QStringLiteral("yyyy-MM-dd")), false};
        if (is("Time"))
            return {m_context.printedAt.toString(QStringLiteral("hh:mm:ss")), false};
        if (is("Page") || is("Page#"))
            return {QString::number(m_context.page), true};
        if (is("TotalPages") || is("TotalPages#"))
            return {QString::number(m_context.totalPages), true};
        if (is("Line") || is("Line#"))
            return {QString::number(m_context.line), true};
        QString expression;
        // The variable's expression is charged before it is evaluated, and the result is charged
        // again by operand(). The result comes back as text, so with a variable V whose expression
        // is 1, V + 1 gives "11".
        if (m_context.variable && m_context.variable(n, expression)) {
            if (m_depth >= kMaxVariableDepth) {
                m_error = TranFormat(QStringLiteral("ReportExprSelfReference"),
                                     QStringLiteral("变量 %s 引用了自己"), {n});
                return {};
            }
            if (!charge(expression.size()) || !enter())
                return {};
            // The nested evaluator shares the context and the work budget, and carries the nesting
            // count over. Its errors come back wrapped with the variable's name.
            const ExpressionResult r = Evaluator(expression, m_context, m_depth + 1, m_nesting, m_work).run();
            --m_nesting;
            if (!r.ok) {
                m_error = TranFormat(QStringLiteral("ReportExprInVariable"), QStringLiteral("变量 %s：%s"),
                                     {n, r.text});
                return {};
            }
            return {r.text, false};
        }
        m_error = TranFormat(QStringLiteral("ReportExprUnknownName"), QStringLiteral("未知的名称 %s"), {n});
        return {};
    }

    // A reference, so the source text must outlive the evaluator.
    const QString& m_s;
    const ExpressionContext& m_context;
    int m_depth;
    int m_nesting;
    Work& m_work;
    qsizetype m_pos = 0;
    QString m_error;
};

// Finds the bracket that closes the one at `open`, skipping quoted texts and nested brackets; -1 when
// there is none.
qsizetype closingBracket(const QString& text, qsizetype open)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// Copies the text between expressions as it is and passes each one's inner text, without its
// brackets, to onExpression. An opening bracket with no match stops the scan, and the rest of the
// text is copied unchanged.
template <typename F> QString forEachExpression(const QString& text, F onExpression)
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = closingBracket(text, open);
        if (close < 0)
            break;
        out += QStringView(text).mid(pos, open - pos);
        out += onExpression(text.mid(open + 1, close - open - 1));
        pos = close + 1;
    }
    out += QStringView(text).mid(pos);
    return out;
}

}  // namespace

// Each call gets a fresh, full work budget and starts at depth and nesting zero. The expression is
// given without brackets.
ExpressionResult evaluateExpression(const QString& expression, const ExpressionContext& context)
{
    Work work;
    return Evaluator(expression, context, 0, 0, work).run();
}

namespace {

// Uses the same name characters as the evaluator's name reader.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// The data set and field of a text that is one field reference and nothing else ("[set.field]" or
// "[set."field"]", no spaces), as the text of a row's cell mostly is; false for anything else.
bool singleFieldReference(const QString& text, QStringView& dataSet, QStringView& field)
{
    // The shortest reference, [a.b], is 5 characters long.
    const qsizetype n = text.size();
    if (n < 5 || text[0] != u'[' || text[n - 1] != u']')
        return false;
    qsizetype i = 1;
    while (i < n - 1 && isNameChar(text[i]))
        ++i;
    if (i == 1 || text[i] != u'.')
        return false;
    dataSet = QStringView(text).mid(1, i - 1);
    const qsizetype start = ++i;
    // A quoted field must end just before the closing bracket and must not be empty. [s."a""b"]
    // finds its first inner quote early, returns false and takes the general path, which handles
    // the doubled quote.
    if (text[i] == u'"') {
        const qsizetype close = text.indexOf(u'"', i + 1);
        if (close != n - 2 || close == i + 1)
            return false;
        field = QStringView(text).mid(i + 1, close - i - 1);
        return true;
    }
    // Name characters must run all the way to the closing bracket; anything else, such as a space
    // or a '+', sends the text to the general path.
    while (i < n - 1 && isNameChar(text[i]))
        ++i;
    if (i != n - 1 || i == start)
        return false;
    field = QStringView(text).mid(start, i - start);
    return true;
}

}  // namespace

// A text with no '[' is returned unchanged and costs no work.
QString expandText(const QString& text, const ExpressionContext& context, qsizetype* workLeft)
{
    if (!text.contains(u'['))
        return text;
    QStringView set, name;
    if (context.field && singleFieldReference(text, set, name)) {
        // Read straight away; errors and texts past the work limit take the general way below,
        // which says why. The work charged is the evaluator's: the value and one.
        QString value;
        // The fast path charges the same as the evaluator: the value's length plus one, against
        // the smaller of the caller's remainder and the full limit.
        const qsizetype left = workLeft ? std::min(kMaxTextWork, *workLeft) : kMaxTextWork;
        // When the field is unknown or the value is over budget, the code falls through. The
        // evaluator then reads the field again and produces the error text.
        if (context.field(set.toString(), name.toString(), value) && left - (value.size() + 1) >= 0) {
            if (workLeft)
                *workLeft -= value.size() + 1;
            return value;
        }
    }
    // The caller's remaining budget caps this text, and the limit is set to match so that the
    // error reports the smaller number.
    Work work;
    if (workLeft) {
        work.left = std::min(work.left, *workLeft);
        work.limit = work.left;
    }
    // Each bracketed expression is evaluated separately, but all of them share one budget. A
    // failure is shown in place, in the error format, and the rest of the text is still expanded.
    QString out = forEachExpression(text, [&context, &work](const QString& expression) {
        // Once the work is spent, the later expressions of the text show the error without work.
        const ExpressionResult r = work.left >= 0 ? Evaluator(expression, context, 0, 0, work).run()
                                                  : ExpressionResult{false, tooLong(work.limit)};
        return r.ok ? r.text
                    : TranFormat(QStringLiteral("ReportExprError"), QStringLiteral("[错误：%s]"), {r.text});
    });
    // The caller's count drops by everything this text took, including any overrun, so it can fall
    // below zero.
    if (workLeft)
        *workLeft -= std::max<qsizetype>(0, work.limit - work.left);
    return out;
}

// Only the inner texts are kept, in order, and the surrounding text is discarded. An unmatched
// opening bracket ends the list.
QStringList expressionsIn(const QString& text)
{
    QStringList found;
    forEachExpression(text, [&found](const QString& expression) {
        found << expression;
        return QString();
    });
    return found;
}

// The counterpart of the evaluator's quoted reader. For example, it's becomes 'it''s'.
QString quoteLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// Always quotes the field and doubles any quotes inside it. For example, set and a"b give
// set."a""b", which the evaluator reads back as a"b.
QString fieldReference(const QString& dataSet, const QString& field)
{
    QString f = field;
    f.replace(u'"', QStringLiteral("\"\""));
    return dataSet + QStringLiteral(".\"") + f + u'"';
}

}  // namespace report

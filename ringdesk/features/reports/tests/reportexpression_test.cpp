// SPDX-License-Identifier: GPL-3.0-or-later
// Expressions in report texts: values, fields, variables, system values, and errors in place.
#include "ringdesk/features/reports/reportexpression.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace report;

namespace {

// The fields and variables answer through callbacks. Only set frxDBDataset1 is known. Tele matches
// in any case, while User and Odd"Name match exactly. Any other name returns false, which makes
// the engine show an unknown-field error.
ExpressionContext makeContext(const QHash<QString, QString>& variables)
{
    ExpressionContext c;
    // Fixed page, line and time values make the system names expand to the exact strings in the
    // cases below.
    c.printedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    c.page = 2;
    c.totalPages = 7;
    c.line = 45;
    c.field = [](const QString& set, const QString& field, QString& text) {
        if (set != QLatin1String("frxDBDataset1"))
            return false;
        if (field.compare(QLatin1String("Tele"), Qt::CaseInsensitive) == 0)
            text = QStringLiteral("13800138000");
        else if (field == QLatin1String("User"))
            text = QStringLiteral("张三");
        else if (field == QLatin1String("Odd\"Name"))
            text = QStringLiteral("odd");
        else
            return false;
        return true;
    };
    // Returns the variable's expression text, not its value. The caller evaluates it, so 'x' + A
    // can refer to other variables.
    c.variable = [variables](const QString& name, QString& expression) {
        if (!variables.contains(name))
            return false;
        expression = variables.value(name);
        return true;
    };
    return c;
}

TEST(ReportExpression, TextsExpandTheirBracketedExpressions)
{
    const ExpressionContext c = makeContext({
        {QStringLiteral("TeleNo"), QStringLiteral("'8001'")},
        {QStringLiteral("查询条件"), QStringLiteral("''")},
        {QStringLiteral("Empty"), QString()},
        {QStringLiteral("Twice"), QStringLiteral("TeleNo + '-' + TeleNo")},
    });
    // Each text beside its expected expansion. Errors replace only their own bracket, and the
    // surrounding text stays.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"no brackets", "no brackets"},
        {"[frxDBDataset1.\"Tele\"]", "13800138000"},
        {"[frxDBDataset1.Tele] / [frxDBDataset1.\"tele\"]", "13800138000 / 13800138000"},
        {"名称: [frxDBDataset1.\"User\"]", "名称: 张三"},
        {"[frxDBDataset1.\"Odd\"\"Name\"]", "odd"},
        {"[Page] / [TotalPages#]", "2 / 7"},
        {"[Page#] of [TotalPages]", "2 of 7"},
        {"[Date]  [Time]", "2026-03-04  05:06:07"},
        {"[Line].[Line#]", "45.45"},
        {"No. [TeleNo]", "No. 8001"},
        {"[查询条件]|[Empty]|", "||"},
        {"[Twice]", "8001-8001"},
        {"['it''s']", "it's"},
        {"[Page + 1] [1 + 2.5] ['a' + 1]", "3 3.5 a1"},
        {"[ ]", ""},
        {"[ 'a]b' ]", "a]b"},
        {"open [Page and never closed", "open [Page and never closed"},
        {"[[Page]]", "[错误：多余的“[Page]”]"},
        {"[Nobody]", "[错误：未知的名称 Nobody]"},
        {"[frxDBDataset1.\"Missing\"]", "[错误：未知的字段 frxDBDataset1.\"Missing\"]"},
        {"[Other.\"Tele\"]", "[错误：未知的字段 Other.\"Tele\"]"},
        {"['unterminated] [Page]", "['unterminated] [Page]"},  // the quote runs past the bracket
        {"[Page +]", "[错误：缺少一个值]"},
        {"[(Page]", "[错误：缺少“)”]"},
        {"a [Nobody] b [Page]", "a [错误：未知的名称 Nobody] b 2"},
    };
    for (const auto& c2 : cases)
        EXPECT_EQ(expandText(QString::fromUtf8(c2.text), c).toStdString(), c2.expected) << c2.text;
}

TEST(ReportExpression, QuotedLiteralsCarryAnyTextUnchanged)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("Where [User] Like '张%'"),
        QStringLiteral("''''"),
        QStringLiteral("[Page] ' + Nobody + '"),
        QStringLiteral("line\nbreak\t\"dq\""),
    };
    for (const QString& text : texts) {
        // quoteLiteral must wrap any text so that evaluating it gives the text back unchanged.
        // Quotes, brackets, newlines and the empty string all count.
        const ExpressionContext c = makeContext({{QStringLiteral("QueryCondition"), quoteLiteral(text)}});
        const ExpressionResult r = evaluateExpression(QStringLiteral("QueryCondition"), c);
        EXPECT_TRUE(r.ok) << text.toStdString();
        EXPECT_EQ(r.text, text);
        EXPECT_EQ(expandText(QStringLiteral("[QueryCondition]"), c), text);
    }
}

TEST(ReportExpression, AnUnterminatedTextIsAnError)
{
    const ExpressionResult r = evaluateExpression(QStringLiteral("'abc"), makeContext({}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, QStringLiteral("文本 'abc 没有结束的引号"));
}

TEST(ReportExpression, AVariableThatNamesItselfIsAnErrorNotAHang)
{
    const ExpressionContext c = makeContext(
        {{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("B"), QStringLiteral("'x' + A")}});
    // A resolves to B, and B uses A again. That cycle must end with an error instead of recursing
    // forever.
    const ExpressionResult r = evaluateExpression(QStringLiteral("A"), c);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.contains(QStringLiteral("引用了自己"))) << r.text.toStdString();
}

TEST(ReportExpression, DeepNestingShowsTheErrorInPlaceInsteadOfOverflowingTheStack)
{
    // Wraps inner in depth pairs of parentheses. A depth of 200 gives 200 '(' then the inner text
    // then 200 ')'.
    const auto nested = [](int depth, const QString& inner) {
        return QString(depth, u'(') + inner + QString(depth, u')');
    };
    // Variables count as levels too: 16 variables of 100 brackets each are too deep together.
    QHash<QString, QString> chain;
    // Each of the 16 variables is only 100 levels deep on its own. Resolved through the chain,
    // they reach 1600 levels, past the 256-level limit.
    for (int i = 1; i <= 16; ++i)
        chain.insert(QStringLiteral("V%1").arg(i), nested(100, i < 16 ? QStringLiteral("V%1").arg(i + 1)
                                                                       : QStringLiteral("'x'")));
    const struct {
        QString text;
        QHash<QString, QString> variables;
        QString expanded;
    } cases[] = {
        {QStringLiteral("a [") + nested(200, QStringLiteral("'x'")) + QStringLiteral("] b"), {}, QStringLiteral("a x b")},
        {QStringLiteral("a [") + nested(14000, QStringLiteral("'x'")) + QStringLiteral("] b"), {},
         QStringLiteral("a [错误：表达式嵌套超过 256 层] b")},
        {QStringLiteral("a [V1] b"), chain, QStringLiteral("a [错误：")},
    };
    for (const auto& c : cases) {
        const QString expanded = expandText(c.text, makeContext(c.variables));
        EXPECT_TRUE(expanded.startsWith(c.expanded)) << expanded.left(200).toStdString();
        EXPECT_TRUE(expanded.endsWith(QStringLiteral(" b"))) << expanded.right(200).toStdString();
        // Only the failing cases must name the nesting limit. Every case must keep the text after
        // the bracket, " b".
        if (c.expanded.contains(u'[')) {
            EXPECT_TRUE(expanded.contains(QStringLiteral("嵌套超过 256 层"))) << expanded.toStdString();
        }
    }
}

TEST(ReportExpression, VariablesThatMultiplyEachOtherStopAtTheWorkLimit)
{
    // Each variable uses the next four times: 4^15 copies of the last one within the depth limit.
    const auto fanOut = [](const QString& last) {
        QHash<QString, QString> v;
        for (int i = 1; i < 16; ++i)
            v.insert(QStringLiteral("V%1").arg(i), QStringLiteral("V%1+V%1+V%1+V%1").arg(i + 1));
        v.insert(QStringLiteral("V16"), last);
        return v;
    };
    const QString tooLong = QStringLiteral("[错误：文本超过 1048576 个字符]");
    const struct {
        const char* what;
        QHash<QString, QString> variables;
        QString text;
        QString expanded;
    } cases[] = {
        {"100 characters at the end", fanOut(quoteLiteral(QString(100, u'x'))), QStringLiteral("<[V1]>"),
         QStringLiteral("<[错误：")},
        {"nothing at the end", fanOut(QStringLiteral("''")), QStringLiteral("<[V1]>"), QStringLiteral("<[错误：")},
        {"within the limit", fanOut(QStringLiteral("'x'")), QStringLiteral("<[V10]>"),
         u'<' + QString(4096, u'x') + u'>'},
    };
    for (const auto& c : cases) {
        const QString expanded = expandText(c.text, makeContext(c.variables));
        // Whatever happens inside, the result stays short, so a runaway expansion never produces a
        // huge string.
        EXPECT_LT(expanded.size(), 20000) << c.what;
        EXPECT_TRUE(expanded.startsWith(c.expanded)) << c.what << ": " << expanded.left(300).toStdString();
        EXPECT_TRUE(expanded.contains(QStringLiteral("文本超过")) == c.expanded.contains(u'['))
            << c.what << ": " << expanded.left(300).toStdString();
    }

    // Once a text's work is spent, its later expressions show the error without evaluating.
    const QString spent = expandText(QStringLiteral("[V1][V16]['y']"), makeContext(fanOut(QStringLiteral("''"))));
    EXPECT_TRUE(spent.endsWith(tooLong + tooLong)) << spent.toStdString();

    // A page's budget: what one text took is taken from it, and a text past it shows the error.
    const ExpressionContext small = makeContext(fanOut(QStringLiteral("'x'")));
    qsizetype left = 100000;
    // The budget pointer is shared across texts, so a page can set one total for all its texts.
    EXPECT_EQ(expandText(QStringLiteral("[V10]"), small, &left), QString(4096, u'x'));
    // More than the 4096 output characters is taken, because the work of resolving the variables
    // counts as well.
    EXPECT_LT(left, 100000 - 4096);
    left = 10;
    // With only 10 left, the message names that 10. The budget goes negative instead of stopping
    // at zero.
    EXPECT_EQ(expandText(QStringLiteral("[V10]"), small, &left), QStringLiteral("[错误：文本超过 10 个字符]"));
    EXPECT_LT(left, 0);
}

TEST(ReportExpression, AFieldAloneReadsAsTheGeneralEvaluationGivesIt)
{
    // Each text beside the same expression written with spaces, which takes the general way.
    const ExpressionContext c = makeContext({});
    const char* const texts[] = {"frxDBDataset1.Tele", "frxDBDataset1.\"Tele\"", "frxDBDataset1.User",
                                 "frxDBDataset1.Nope", "Nope.Tele", "frxDBDataset1.\"Odd\"\"Name\""};
    for (const char* t : texts) {
        // A bracket holding only a field may take a shorter path. The spaced form goes through the
        // general evaluation, and both must agree.
        const QString alone = u'[' + QString::fromUtf8(t) + u']';
        const QString spaced = QStringLiteral("[ ") + QString::fromUtf8(t) + QStringLiteral(" ]");
        // The 11-character number 13800138000 makes 12 and 11 the budgets just above and exactly
        // at its length. 3 and 0 test running out.
        for (qsizetype budget : {qsizetype(100000), qsizetype(12), qsizetype(11), qsizetype(3), qsizetype(0)}) {
            SCOPED_TRACE(alone.toStdString() + " with " + std::to_string(budget));
            qsizetype leftAlone = budget;
            qsizetype leftSpaced = budget;
            // The text and the budget left over must match, so the shorter path may not charge
            // less or more.
            EXPECT_EQ(expandText(alone, c, &leftAlone), expandText(spaced, c, &leftSpaced));
            EXPECT_EQ(leftAlone, leftSpaced);
        }
        EXPECT_EQ(expandText(alone, c), expandText(spaced, c));
    }
}

TEST(ReportExpression, ExpressionsAreListedInOrder)
{
    // Only closed brackets are listed, in order, with their inner text. A quoted ']' does not
    // close one, and the unclosed "[open" is left out.
    EXPECT_EQ(expressionsIn(QStringLiteral("[Date] x ['a]'] [frxDBDataset1.\"Tele\"] [open")),
              (QStringList{QStringLiteral("Date"), QStringLiteral("'a]'"),
                           QStringLiteral("frxDBDataset1.\"Tele\"")}));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/scriptcheck.h"

#include "common/tranlang.h"
#include "testing/langfilecheck.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>

namespace scriptcheck {

namespace {

// Names and abbreviations that stay Latin in the Chinese interface.
const QSet<QString>& latinNames()
{
    // The set is built once, on first use, and holds lowercase names only, because isForeign
    // lowercases each word before the lookup.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name :
             {// techniques, formats and engines
              "sqlite", "postgresql", "sql", "tcp", "usb", "com", "dtmf", "pdf", "csv", "excel", "xlsx",
              "xls", "mqtt", "ncid", "fsk", "http", "dev", "socket", "tty", "ttys", "ttyusb", "utf",
              // paper sizes, named so on Chinese systems too
              "letter", "legal",
              // keys of the keyboard
              "ctrl", "alt", "shift", "esc", "del", "ins", "enter", "tab",
              // this suite's programs and its box
              "orvane", "ringdesk", "ringwatch", "ringsuite", "ringshare", "vesk"})
            set.insert(QLatin1String(name));
        return set;
    }();
    return names;
}

// Ideographs, CJK punctuation ("【】", "，") and full-width forms.
bool isCjk(char32_t c)
{
    // The ranges in order are CJK symbols and punctuation, half-width and full-width forms,
    // unified ideographs, extension A, compatibility ideographs, and the supplementary ideograph
    // planes.
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F);
}

QString plain(const QString& text)
{
    // Text that Qt does not take for rich text is returned unchanged; markup goes through
    // QTextDocument so only visible words are checked, e.g. "<b>OK</b>" gives "OK".
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

QString pathOf(const QObject* object, const QObject* root)
{
    QStringList names;
    // The walk climbs parents and prepends each name, stopping at root so paths start at the
    // window; unnamed objects show their class name, and an object outside root climbs to the top.
    for (const QObject* o = object; o; o = o->parent()) {
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
        if (o == root)
            break;
    }
    return names.join(u'/');
}

class Collector {
public:
    Collector(QWidget* root, const QStringList& excluded) : m_root(root), m_excluded(excluded) {}

    void add(const QObject* owner, const char* what, const QString& text)
    {
        const QString shown = plain(text).trimmed();
        // Empty and whitespace-only texts are dropped, so unset tooltips and placeholders add no
        // entries.
        if (!shown.isEmpty())
            m_texts.push_back({pathOf(owner, m_root) + u' ' + QLatin1String(what), shown});
    }

    void addActions(const QWidget* owner, const QList<QAction*>& actions, int depth = 0)
    {
        for (QAction* action : actions) {
            if (action->isSeparator() || m_excluded.contains(action->objectName()))
                continue;
            // An unnamed action is reported under its owner's path, so the failure still points at
            // a widget.
            const QObject* named =
                action->objectName().isEmpty() ? static_cast<const QObject*>(owner) : action;
            add(named, "action text", action->text());
            // A tooltip equal to the text without ampersands ("&Open" against "Open") is skipped,
            // so the same words are not reported twice.
            if (action->toolTip() != QString(action->text()).remove(u'&'))
                add(named, "action tooltip", action->toolTip());
            // Submenus deeper than eight levels are not visited, which bounds the recursion; an
            // excluded menu name also skips every action below it.
            if (QMenu* menu = action->menu(); menu && depth < 8 && !m_excluded.contains(menu->objectName())) {
                add(menu, "menu title", menu->title());
                addActions(menu, menu->actions(), depth + 1);
            }
        }
    }

    void addHeaders(const QAbstractItemView* view)
    {
        const QAbstractItemModel* model = view->model();
        if (!model)
            return;
        // Only horizontal header data is read; vertical row headers are not collected.
        for (int c = 0; c < model->columnCount(); ++c)
            add(view, "column header", model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }

    void addWidget(QWidget* w)
    {
        // Only top-level windows contribute a title.
        if (w->isWindow())
            add(w, "window title", w->windowTitle());
        add(w, "tooltip", w->toolTip());
        addActions(w, w->actions());
        // The chain takes the first matching type, so one widget yields one kind of text; font
        // combos are left out because their items are font names, and header views because
        // addHeaders reports their owning view.
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, "text", label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, "text", button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            add(w, "title", group->title());
        else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(w, "tab", tabs->tabText(i));
                add(w, "tab tooltip", tabs->tabToolTip(i));
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !qobject_cast<QFontComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                add(w, "item", combo->itemText(i));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            add(w, "placeholder", edit->placeholderText());
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            add(w, "text", spin->text());
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            add(w, "placeholder", text->placeholderText());
            // Editable text boxes hold user input, so their contents are checked only when
            // read-only; placeholders are checked either way.
            if (text->isReadOnly())
                add(w, "text", text->toPlainText());
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            add(w, "placeholder", rich->placeholderText());
            if (rich->isReadOnly())
                add(w, "text", rich->toPlainText());
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w)) {
            addHeaders(view);
        }
        // A menu's title is checked outside the chain, so a menu reached through the child walk
        // reports it too.
        if (auto* menu = qobject_cast<QMenu*>(w))
            add(w, "menu title", menu->title());
    }

    void walk(QWidget* w)
    {
        // An excluded name cuts off the whole subtree below that widget.
        if (m_excluded.contains(w->objectName()))
            return;
        addWidget(w);
        // Only widget children are walked; actions are reached through addActions.
        for (QObject* child : w->children()) {
            if (auto* cw = qobject_cast<QWidget*>(child))
                walk(cw);
        }
    }

    std::vector<ShownText> m_texts;

private:
    QWidget* m_root;
    QStringList m_excluded;
};

}  // namespace

std::vector<ShownText> shownTexts(QWidget* window, const QStringList& excluded)
{
    Collector collector(window, excluded);
    collector.walk(window);
    return std::move(collector.m_texts);
}

bool isForeign(const QString& text, int languageId)
{
    // Only 2052 and 1028 count as Chinese; every other id is checked for CJK characters instead.
    const bool chinese = languageId == 2052 || languageId == 1028;
    if (!chinese) {
        for (char32_t c : text.toUcs4()) {
            if (isCjk(c))
                return true;
        }
        return false;
    }
    // The patterns are compiled once. Addresses are cut first, then '&', so "Fi&le" becomes "File"
    // and is caught, while the unjoined parts "Fi" and "le" are too short to match.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    // Web and mail addresses are names too.
    static const QRegularExpression address(QStringLiteral("\\S+://\\S+|www\\.\\S+|\\S+@\\S+"));
    // Accelerators ("&F") stay.
    for (const QRegularExpressionMatch& m : word.globalMatch(QString(text).remove(address).remove(u'&'))) {
        // The lookup is in lowercase, so "SQL" passes as "sql" but "Save" is reported.
        if (!latinNames().contains(m.captured().toLower()))
            return true;
    }
    return false;
}

void startLanguage(int languageId, const QStringList& baseNames)
{
    langcheck::clearAppDir();
    // TranInit here runs without "-tran", so it is not editing mode; its extension decides which
    // shipped files are copied.
    setenv("RINGSUITE_LANGID", QByteArray::number(languageId).constData(), 1);
    TranInit({QStringLiteral("prog")});
    const QString ext = TranExtension();
    // "tabvio" is always tried besides baseNames, and shipped files that do not exist are skipped
    // without failing.
    for (const QString& base : baseNames + QStringList{QStringLiteral("tabvio")}) {
        if (QFile::exists(langcheck::shipped(base + ext)))
            QFile::copy(langcheck::shipped(base + ext), langcheck::appDir() + base + ext);
    }
    // Again, so that the program's title comes from its file.
    TranInit({QStringLiteral("prog")});
}

void expectNoForeignText(QWidget* window, int languageId, const QStringList& excluded)
{
    // The window is shown and pending events are run first, so texts set when it appears are in
    // place before they are collected.
    window->show();
    QApplication::processEvents();
    for (const ShownText& shown : shownTexts(window, excluded)) {
        EXPECT_FALSE(isForeign(shown.text, languageId))
            << "language " << languageId << ": " << qPrintable(shown.where) << " shows \""
            << qPrintable(shown.text) << "\"";
    }
}

}  // namespace scriptcheck

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/trancontrols.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

namespace tran {

namespace {

// True only when the property exists and holds a QStringList. A missing property gives an invalid
// variant, and so false.
bool hasListProperty(QObject* o, const char* name)
{
    return o->property(name).metaType().id() == QMetaType::QStringList;
}

// Returns the model of a table or tree view, the two kinds treated as grids, and null for anything
// else.
QAbstractItemModel* gridModel(QObject* o)
{
    if (auto* v = qobject_cast<QTableView*>(o))
        return v->model();
    if (auto* v = qobject_cast<QTreeView*>(o))
        return v->model();
    return nullptr;
}

// Empty text gives no lines rather than one empty line, so an empty memo offers no Lines0.
QStringList memoLines(QObject* o)
{
    QString text;
    if (auto* m = qobject_cast<QPlainTextEdit*>(o))
        text = m->toPlainText();
    else if (auto* t = qobject_cast<QTextEdit*>(o))
        text = t->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Lines are joined with '\n', the separator memoLines splits on, so replacing one entry keeps the
// others.
void setMemoLines(QObject* o, const QStringList& lines)
{
    if (auto* m = qobject_cast<QPlainTextEdit*>(o))
        m->setPlainText(lines.join(u'\n'));
    else if (auto* t = qobject_cast<QTextEdit*>(o))
        t->setPlainText(lines.join(u'\n'));
}

// A page of a tab widget or tool box is captioned by its tab; the page sits a few levels below it.
bool pageOf(QWidget* page, QTabWidget*& tabs, QToolBox*& box)
{
    // Both outputs are reset first, so callers can rely on them after a false return.
    tabs = nullptr;
    box = nullptr;
    QWidget* up = page->parentWidget();
    // Looks at most four parents up and stops at the first tab widget or tool box that lists page
    // itself. A widget nested deeper inside a page is therefore not taken for the page.
    for (int level = 0; up && level < 4; ++level, up = up->parentWidget()) {
        if (auto* t = qobject_cast<QTabWidget*>(up); t && t->indexOf(page) >= 0)
            tabs = t;
        else if (auto* b = qobject_cast<QToolBox*>(up); b && b->indexOf(page) >= 0)
            box = b;
        if (tabs || box)
            return true;
    }
    return false;
}

}  // namespace

// Collects the named objects below the window first, then maps each buddy edit to its label.
// m_labels decides the LabelledEdit kind, so it must be filled before kindOf is used.
Controls::Controls(QWidget* window) : m_window(window)
{
    if (window)
        collect(window);
    for (QObject* o : m_components)
        if (auto* label = qobject_cast<QLabel*>(o); label && label->buddy())
            m_labels.insert(label->buddy(), label);
}

// Walks depth-first, each parent before its children, so find returns the first match in that
// order.
void Controls::collect(QObject* parent)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Windows inside this one (dialogs owned by it) translate themselves.
        if (w && w->isWindow() && !qobject_cast<QMenu*>(w))
            continue;
        // Objects with no name or a qt_ name are not collected, but their children are still
        // searched.
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            m_components.append(child);
        collect(child);
    }
}

// Names match without regard to case.
QObject* Controls::find(const QString& name) const
{
    for (QObject* o : m_components)
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

// Returns a button group's buttons, or every QRadioButton at any depth below a group box, or an
// empty list for anything else.
QList<QObject*> Controls::radioButtons(QObject* group)
{
    QList<QObject*> result;
    if (auto* g = qobject_cast<QButtonGroup*>(group)) {
        for (QAbstractButton* b : g->buttons())
            result.append(b);
    } else if (auto* box = qobject_cast<QGroupBox*>(group)) {
        for (QRadioButton* b : box->findChildren<QRadioButton*>())
            result.append(b);
    }
    return result;
}

// The checks run in this order, so an object that passes two of them gets the first kind; a text
// edit with a hints property is a Navigator, for example.
Kind Controls::kindOf(QObject* o) const
{
    if (qobject_cast<QTableView*>(o) || qobject_cast<QTreeView*>(o))
        return Kind::Grid;
    if (qobject_cast<QComboBox*>(o))
        return Kind::Combo;
    // A group box counts as a radio group only when it holds radio buttons.
    if (qobject_cast<QButtonGroup*>(o) || (qobject_cast<QGroupBox*>(o) && !radioButtons(o).isEmpty()))
        return Kind::RadioGroup;
    if (hasListProperty(o, "hints"))
        return Kind::Navigator;
    if (qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QTextEdit*>(o))
        return Kind::Memo;
    if (hasListProperty(o, "titleCaptions"))
        return Kind::ValueList;
    // Only edits that are the buddy of a collected label are labelled edits.
    if (m_labels.contains(o))
        return Kind::LabelledEdit;
    if (qobject_cast<QAction*>(o))
        return Kind::Action;
    return Kind::Other;
}

QLabel* Controls::labelOf(QObject* component) const
{
    return m_labels.value(component, nullptr);
}

// True for a label whose buddy is a labelled edit, and for a radio button in a named button group
// or inside a group box below the window. Their texts are reached through that owner instead.
bool Controls::isCoveredByOwner(QObject* o) const
{
    if (auto* label = qobject_cast<QLabel*>(o);
        label && label->buddy() && kindOf(label->buddy()) == Kind::LabelledEdit)
        return true;
    if (auto* radio = qobject_cast<QRadioButton*>(o)) {
        if (radio->group() && !radio->group()->objectName().isEmpty())
            return true;
        // The walk stops at the window, so a group box above it does not count.
        for (QObject* p = radio->parent(); p && p != m_window; p = p->parent())
            if (qobject_cast<QGroupBox*>(p))
                return true;
    }
    return false;
}

// A tab widget or tool box page takes the caption as its tab text before any other rule. Otherwise
// the first matching type decides which text is set, and anything else falls back to a string
// property named caption, returning false when there is none.
bool Controls::setCaption(QObject* o, const QString& text)
{
    if (auto* w = qobject_cast<QWidget*>(o)) {
        QTabWidget* tabs;
        QToolBox* box;
        if (pageOf(w, tabs, box)) {
            if (tabs)
                tabs->setTabText(tabs->indexOf(w), text);
            else
                box->setItemText(box->indexOf(w), text);
            return true;
        }
    }
    if (auto* l = qobject_cast<QLabel*>(o))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        g->setTitle(text);
    else if (auto* m = qobject_cast<QMenu*>(o))
        m->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setText(text);
    else if (auto* d = qobject_cast<QDockWidget*>(o))
        d->setWindowTitle(text);
    else if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
        w->setWindowTitle(text);
    else
        return setStringProperty(o, QStringLiteral("caption"), text);
    return true;
}

// Reads the same text setCaption writes, using the same order of checks, so a value read here goes
// back to the same place.
bool Controls::caption(QObject* o, QString& text)
{
    if (auto* w = qobject_cast<QWidget*>(o)) {
        QTabWidget* tabs;
        QToolBox* box;
        if (pageOf(w, tabs, box)) {
            text = tabs ? tabs->tabText(tabs->indexOf(w)) : box->itemText(box->indexOf(w));
            return true;
        }
    }
    if (auto* l = qobject_cast<QLabel*>(o))
        text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(o))
        text = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        text = g->title();
    else if (auto* m = qobject_cast<QMenu*>(o))
        text = m->title();
    else if (auto* a = qobject_cast<QAction*>(o))
        text = a->text();
    else if (auto* d = qobject_cast<QDockWidget*>(o))
        text = d->windowTitle();
    else if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
        text = w->windowTitle();
    else
        return stringProperty(o, QStringLiteral("caption"), text);
    return true;
}

QString Controls::hint(QObject* o)
{
    if (auto* w = qobject_cast<QWidget*>(o))
        return w->toolTip();
    if (auto* a = qobject_cast<QAction*>(o)) {
        // Qt falls back to the text; a menu letter's '&' does not make that a hint of its own.
        const QString tip = a->toolTip();
        // With text "&Save" and tool tip "Save" this returns an empty string, so the fallback tool
        // tip is not offered as a hint.
        return tip == a->text() || tip == QString(a->text()).remove(u'&') ? QString() : tip;
    }
    return QString();
}

// Objects that are neither a widget nor an action are left unchanged.
void Controls::setHint(QObject* o, const QString& text)
{
    if (auto* w = qobject_cast<QWidget*>(o))
        w->setToolTip(text);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setToolTip(text);
}

bool Controls::hasDefaultAction(QObject* o)
{
    auto* b = qobject_cast<QToolButton*>(o);
    return b && b->defaultAction();
}

// Fills entries with the current texts of the prefix's list and returns whether o has such a list.
// Columns, Items and Lines also need the matching kind, so a combo box has no Lines. A grid with
// no model still returns true with no entries.
bool Controls::list(QObject* o, const QString& prefix, QStringList& entries) const
{
    entries.clear();
    const Kind kind = kindOf(o);
    if (prefix == QLatin1String("Columns") && kind == Kind::Grid) {
        if (QAbstractItemModel* m = gridModel(o))
            for (int i = 0; i < m->columnCount(); ++i)
                entries.append(m->headerData(i, Qt::Horizontal).toString());
        return true;
    }
    if (prefix == QLatin1String("Items") && kind == Kind::Combo) {
        auto* c = static_cast<QComboBox*>(o);
        for (int i = 0; i < c->count(); ++i)
            entries.append(c->itemText(i));
        return true;
    }
    if (prefix == QLatin1String("Items") && kind == Kind::RadioGroup) {
        for (QObject* b : radioButtons(o))
            entries.append(static_cast<QAbstractButton*>(b)->text());
        return true;
    }
    if (prefix == QLatin1String("Lines") && kind == Kind::Memo) {
        entries = memoLines(o);
        return true;
    }
    // Hints and TitleCaptions need only the property, whatever kind the object is.
    if (prefix == QLatin1String("Hints") && hasListProperty(o, "hints")) {
        entries = o->property("hints").toStringList();
        return true;
    }
    if (prefix == QLatin1String("TitleCaptions") && hasListProperty(o, "titleCaptions")) {
        entries = o->property("titleCaptions").toStringList();
        return true;
    }
    return false;
}

// The index must be within the current list; an index out of range or the wrong kind returns false
// and changes nothing.
bool Controls::setListEntry(QObject* o, const QString& prefix, int index, const QString& text) const
{
    QStringList entries;
    if (!list(o, prefix, entries) || index < 0 || index >= entries.size())
        return false;
    // list accepts Columns only for grids, and a grid without a model yields no entries, so
    // gridModel is non-null here.
    if (prefix == QLatin1String("Columns")) {
        gridModel(o)->setHeaderData(index, Qt::Horizontal, text);
    } else if (auto* c = qobject_cast<QComboBox*>(o)) {
        c->setItemText(index, text);
    } else if (prefix == QLatin1String("Items")) {
        static_cast<QAbstractButton*>(radioButtons(o).at(index))->setText(text);
    } else if (prefix == QLatin1String("Lines")) {
        // Memo lines and string-list properties are rewritten whole, with one entry replaced.
        entries[index] = text;
        setMemoLines(o, entries);
    } else {
        entries[index] = text;
        o->setProperty(prefix == QLatin1String("Hints") ? "hints" : "titleCaptions", entries);
    }
    return true;
}

// Takes the first static property whose name matches without regard to case and whose type is
// QString, then tries dynamic properties, and returns false if neither has it.
bool Controls::stringProperty(QObject* o, const QString& name, QString& text)
{
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        QMetaProperty p = mo->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0 &&
            p.metaType().id() == QMetaType::QString) {
            text = p.read(o).toString();
            return true;
        }
    }
    for (const QByteArray& dyn : o->dynamicPropertyNames()) {
        if (QString::fromLatin1(dyn).compare(name, Qt::CaseInsensitive) == 0 &&
            o->property(dyn.constData()).metaType().id() == QMetaType::QString) {
            text = o->property(dyn.constData()).toString();
            return true;
        }
    }
    return false;
}

bool Controls::setStringProperty(QObject* o, const QString& name, const QString& text)
{
    // A language file names texts, never objects.
    if (name.compare(QLatin1String("objectName"), Qt::CaseInsensitive) == 0)
        return false;
    // A static property must also be writable; a matching read-only one is passed over and the
    // dynamic properties are tried next.
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        QMetaProperty p = mo->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0 &&
            p.metaType().id() == QMetaType::QString && p.isWritable())
            return p.write(o, text);
    }
    // A dynamic property is replaced only when it already holds a QString, so no new property is
    // ever created.
    for (const QByteArray& dyn : o->dynamicPropertyNames()) {
        if (QString::fromLatin1(dyn).compare(name, Qt::CaseInsensitive) == 0 &&
            o->property(dyn.constData()).metaType().id() == QMetaType::QString) {
            o->setProperty(dyn.constData(), text);
            return true;
        }
    }
    return false;
}

}  // namespace tran

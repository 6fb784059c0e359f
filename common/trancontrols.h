// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QObject;
class QWidget;

// How translation lines reach Qt controls. A window's components are the objects below it (widgets,
// actions, button groups, ...) that belong to it and not to another window inside it.
//
//  - "Caption" is the text a user reads as the control's name: QLabel and button text, QGroupBox,
//    QMenu title, QAction text, the tab text of a QTabWidget or QToolBox page, a window's title.
//  - "Hint" is the tool tip.
//  - A labelled edit is any widget that a QLabel names as its buddy (QLabel::setBuddy, "buddy" in
//    Designer); its "Caption" is that label's text.
//  - Item lists: QComboBox entries; a radio group is a QButtonGroup, or a QGroupBox holding radio
//    buttons, whose entries are its radio buttons in creation order.
//  - Memo lines: QPlainTextEdit or QTextEdit, one entry per line of its plain text.
//  - Grid column titles: the horizontal header of a QTableView (QTableWidget) or QTreeView.
//  - Navigator hints and key/value editor titles: a QStringList property "hints" or "titleCaptions".
//  - Any other name is a string property of the component (Qt's names, matched without regard to case).
namespace tran {

enum class Kind { Grid, Combo, RadioGroup, Navigator, Memo, ValueList, LabelledEdit, Action, Other };

class Controls {
public:
    explicit Controls(QWidget* window);

    const QList<QObject*>& components() const { return m_components; }  // creation order
    QObject* find(const QString& name) const;                           // without regard to case
    Kind kindOf(QObject* component) const;
    QLabel* labelOf(QObject* component) const;        // the label of a labelled edit, or null
    bool isCoveredByOwner(QObject* component) const;  // a buddy label or a radio button of a group

    static bool setCaption(QObject* component, const QString& text);
    static bool caption(QObject* component, QString& text);  // false when it has no caption
    static QString hint(QObject* component);
    static void setHint(QObject* component, const QString& text);
    static bool hasDefaultAction(QObject* component);

    // The list named by prefix ("Items", "Lines", "Hints", "TitleCaptions", "Columns") of a component
    // of the matching kind; false when the component has no such list.
    bool list(QObject* component, const QString& prefix, QStringList& entries) const;
    bool setListEntry(QObject* component, const QString& prefix, int index, const QString& text) const;

    // Sets a writable string property found by name without regard to case; false when there is none.
    static bool setStringProperty(QObject* component, const QString& name, const QString& text);
    static bool stringProperty(QObject* component, const QString& name, QString& text);

private:
    void collect(QObject* parent);
    static QList<QObject*> radioButtons(QObject* group);

    QWidget* m_window;
    QList<QObject*> m_components;
    QHash<QObject*, QLabel*> m_labels;  // buddy -> label
};

}  // namespace tran

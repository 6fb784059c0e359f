// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/inicontrols.h"

#include "common/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

namespace {

// Returns the control's entry in defaults when there is one; with no map, or no entry for the
// control's name, it returns current, the value the control holds now.
QVariant defaultOf(const QWidget& control, const ControlValues* defaults, const QVariant& current)
{
    if (!defaults)
        return current;
    const auto found = defaults->find(control.objectName());
    return found == defaults->end() ? current : found->second;
}

std::string keyOf(const QWidget& control)
{
    // The key is the control's object name as a UTF-8 std::string.
    return control.objectName().toStdString();
}

// The line edits that are settings of their own: not the edit inside a spin box or combo box.
QList<QLineEdit*> settingEdits(const QWidget& window)
{
    QList<QLineEdit*> edits;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        const QWidget* owner = edit->parentWidget();
        // A QLineEdit whose parent is a combo box or spin box is that control's inner edit, and it
        // is read and written through its owner instead.
        if (!qobject_cast<const QComboBox*>(owner) && !qobject_cast<const QAbstractSpinBox*>(owner))
            edits << edit;
    }
    return edits;
}

}  // namespace

ControlValues controlValues(const QWidget& window)
{
    // Controls are keyed by object name, so when two controls share a name, the value from the
    // later loop replaces the earlier one; a spin box, for example, replaces a check box.
    ControlValues values;
    for (const QCheckBox* box : window.findChildren<QCheckBox*>())
        values[box->objectName()] = box->isChecked();
    for (const QLineEdit* edit : settingEdits(window))
        values[edit->objectName()] = edit->text();
    for (const QSpinBox* spin : window.findChildren<QSpinBox*>())
        values[spin->objectName()] = spin->value();
    for (const QComboBox* combo : window.findChildren<QComboBox*>())
        values[combo->objectName()] = combo->currentText();
    return values;
}

void loadControlsFromIni(QWidget& window, const std::string& section, const ControlValues* defaults)
{
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        box->setChecked(ReadIniBool(section, keyOf(*box), defaultOf(*box, defaults, box->isChecked()).toBool()));
    for (QLineEdit* edit : settingEdits(window)) {
        const std::string def = defaultOf(*edit, defaults, edit->text()).toString().toStdString();
        edit->setText(QString::fromStdString(ReadIniString(section, keyOf(*edit), def)));
    }
    for (QSpinBox* spin : window.findChildren<QSpinBox*>())
        spin->setValue(ReadIniInteger(section, keyOf(*spin), defaultOf(*spin, defaults, spin->value()).toInt()));
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        const QString def = defaultOf(*combo, defaults, combo->currentText()).toString();
        const QString text = QString::fromStdString(ReadIniString(section, keyOf(*combo), def.toStdString()));
        // The stored text is looked up among the items. Text that is not in the list is shown only
        // in an editable combo box; otherwise the current item stays.
        const int index = combo->findText(text);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(text);
    }
}

// Each Write call below is a separate edit of the file, so a save makes one file edit per control,
// in the order of the loops.
void saveControlsToIni(const QWidget& window, const std::string& section)
{
    for (const QCheckBox* box : window.findChildren<QCheckBox*>())
        WriteIniBool(section, keyOf(*box), box->isChecked());
    for (const QLineEdit* edit : settingEdits(window))
        WriteIniString(section, keyOf(*edit), edit->text().toStdString());
    for (const QSpinBox* spin : window.findChildren<QSpinBox*>())
        WriteIniInteger(section, keyOf(*spin), spin->value());
    for (const QComboBox* combo : window.findChildren<QComboBox*>())
        WriteIniString(section, keyOf(*combo), combo->currentText().toStdString());
}

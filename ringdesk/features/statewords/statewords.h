// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

struct ClientSetting;

// The state-word editor's rules: the kinds of value and what "save on this computer" writes.
namespace statewords {

enum Kind { Undetermined = 0, Text = 1, Choice = 2, Number = 3, YesNo = 4, Date = 5 };

// The choices of an enumeration: the parts of Rem between ';' (a trailing ';' adds no empty choice).
QStringList enumChoices(const QString& rem);

// What goes into the settings file for a row.
struct LocalValue {
    enum class Type { Integer, Boolean, String } type = Type::String;
    int integer = 0;
    bool boolean = false;
    QString text;
};
// kind: the kind chosen; choice: the selected value choice (-1 for none); value: the Value box.
LocalValue localValue(int kind, int choice, const QString& value);

// The client's own setting a row holds (by its section and Ident under the current language file);
// nullptr for any other row.
const ClientSetting* clientSettingOf(const QString& section, const QString& ident, const QString& settingsSection);

// How a setting's value is chosen in words; the values stored stay those the program reads.
struct ValueChoices {
    QStringList words;   // shown
    QStringList values;  // stored, one for each word
    bool yesNo = false;  // one check box: the first value when checked, the second when not
};
// No words for a setting edited as text. A stored value outside the words is offered as it stands,
// so that it can be kept.
ValueChoices settingChoices(const ClientSetting& setting, const QString& stored, const QString& yesWord,
                            const QString& noWord);

}  // namespace statewords

#pragma once

#include <QString>
#include <QStringList>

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

}  // namespace statewords

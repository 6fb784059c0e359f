#include "ringdesk/features/statewords/statewords.h"

namespace statewords {

QStringList enumChoices(const QString& rem)
{
    if (rem.isEmpty())
        return {};
    QStringList parts = rem.split(u';');
    if (parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

LocalValue localValue(int kind, int choice, const QString& value)
{
    LocalValue v;
    if (kind == Choice) {
        v.type = LocalValue::Type::Integer;
        v.integer = choice;
    } else if (kind == YesNo) {
        v.type = LocalValue::Type::Boolean;
        v.boolean = choice == 0;  // the first choice is the yes word
    } else {
        v.text = value;
    }
    return v;
}

}  // namespace statewords

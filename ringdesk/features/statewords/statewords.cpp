// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statewords/statewords.h"

#include "boxlink/portchoice.h"
#include "common/tranlang.h"
#include "ringdesk/core/clientsettings.h"

namespace statewords {

// The list comes straight from splitting on ';', so "a;b;c" gives three choices and "a;b;" gives
// "a", "b" and a trailing empty part that is then dropped. An empty part in the middle, as in
// "a;;b", is kept as a blank choice.
QStringList enumChoices(const QString& rem)
{
    // Without this, splitting an empty string would give one empty part, that is, a single blank
    // choice.
    if (rem.isEmpty())
        return {};
    QStringList parts = rem.split(u';');
    // rem is not empty here, so split returns at least one part and last() has something to read.
    if (parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// For Choice, the stored integer is the choice index, so -1 is stored when nothing is selected.
// For YesNo, the result is true only when choice is 0. Every other kind, Undetermined and Text
// included, keeps the default String type and carries the Value box text.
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

// Only the settings section can match. Within it, the first entry of kClientSettings whose label
// equals ident is returned, and an empty ident matches nothing.
const ClientSetting* clientSettingOf(const QString& section, const QString& ident, const QString& settingsSection)
{
    if (ident.isEmpty() || section != settingsSection)
        return nullptr;
    for (const ClientSetting& s : kClientSettings)
        if (settingLabel(s) == ident)
            return &s;
    return nullptr;
}

ValueChoices settingChoices(const ClientSetting& setting, const QString& stored, const QString& yesWord,
                            const QString& noWord)
{
    ValueChoices c;
    const QLatin1String key(setting.key);
    // The check box stores the yes or no word itself, so no index values are built, and the stored
    // value is never appended as an extra choice.
    if (setting.kind == ClientSetting::Kind::YesNo) {
        c.words = c.values = {yesWord, noWord};
        c.yesNo = true;
        return c;
    }
    // Only these two keys have word lists. Any other setting returns empty words, so it is edited
    // as text.
    if (key == QLatin1String("BillPrintWay")) {
        c.words = {TranText(QStringLiteral("PrintWayTicket"), QStringLiteral("小票打印机")),
                   TranText(QStringLiteral("PrintWayReport"), QStringLiteral("报表"))};
    } else if (key == QLatin1String("BillPrintPort")) {
        // 0 and 1 the parallel ports, 2 to 5 the serial ports COM1 to COM4, 6 the print spooler.
        c.words = {QStringLiteral("LPT1"), QStringLiteral("LPT2")};
        for (int com = 1; com <= 4; ++com)
            c.words << boxlink::portNameForChoice(com, {});
        c.words << TranText(QStringLiteral("PrintPortSpooler"), QStringLiteral("其它（打印队列）"));
    } else {
        return c;
    }
    // Each value is the word's position as text, so the print ports get "0" to "6".
    for (int v = 0; v < c.words.size(); ++v)
        c.values << QString::number(v);
    // For example, BillPrintWay stored as "2" is not among "0" and "1". So "2" is appended as both
    // word and value, and it becomes the third choice.
    if (!stored.isEmpty() && !c.values.contains(stored)) {
        c.words << stored;
        c.values << stored;
    }
    return c;
}

}  // namespace statewords

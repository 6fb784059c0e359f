// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/portchoice.h"

#include "boxlink/portname.h"

namespace boxlink {

int portChoiceForName(const QString& name)
{
    if (name.isEmpty())
        return kChoiceNone;
    if (isUsbPortName(name))
        return kChoiceUsb;
    const int n = comPortNumber(name);
    // Only 1..4 have their own items: "com3" gives 3, while "COM0" and "COM9" fall through to
    // kChoiceOther.
    if (n >= 1 && n <= 4)
        return n;
    return kChoiceOther;
}

QString portNameForChoice(int choice, const QString& otherText)
{
    if (choice == kChoiceUsb)
        return QLatin1String(kUsbPortName);
    if (choice >= 1 && choice <= 4)
        return QStringLiteral("COM%1").arg(choice);
    if (choice == kChoiceOther)
        return otherText;
    // kChoiceNone and any number outside 0..5 give an empty name.
    return QString();
}

}  // namespace boxlink

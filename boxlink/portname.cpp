// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/portname.h"

namespace boxlink {

namespace {

// The decimal number that makes up all of text, or -1.
int wholeNumber(QStringView text)
{
    // At most nine digits keeps n below 1,000,000,000, so the int cannot overflow; a sign or a
    // space gives -1.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

}  // namespace

bool isUsbPortName(const QString& name)
{
    return name.compare(QLatin1String(kUsbPortName), Qt::CaseInsensitive) == 0;
}

bool isUsbOrCom0(const QString& name)
{
    return isUsbPortName(name) || name.compare(QLatin1String(kUsbSerialName), Qt::CaseInsensitive) == 0;
}

int comPortNumber(const QString& name)
{
    // At least one character must follow "COM": "com12" gives 12, "COM1a" gives -1 and "COM0"
    // gives 0.
    if (name.size() < 4 || !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return -1;
    return wholeNumber(QStringView(name).mid(3));
}

QString devicePathForPortName(const QString& name)
{
    const int n = comPortNumber(name);
    // "COM1" gives /dev/ttyS0; "COM0" and names that are not COMn pass through unchanged.
    if (n >= 1)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    return name;
}

int sharedPortNumber(const QString& name)
{
    const int com = comPortNumber(name);
    // "COM0" reports 0, and "COM300" reports kOtherPortNumber.
    if (com >= 0)
        return com > 255 ? kOtherPortNumber : com;
    static const QLatin1String ttyS("/dev/ttyS");
    if (name.startsWith(ttyS)) {
        const int n = wholeNumber(QStringView(name).mid(ttyS.size()));
        // /dev/ttyS0 reports 1; /dev/ttyS254 fails the range check and reports kOtherPortNumber,
        // and a suffix such as "1x" does not parse.
        if (n >= 0 && n < 255)
            return n + 1;
    }
    return kOtherPortNumber;
}

}  // namespace boxlink

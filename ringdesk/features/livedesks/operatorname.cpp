// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/operatorname.h"

#include "common/inifile.h"

#include <pwd.h>
#include <unistd.h>

namespace livedesks {

QString operatorName()
{
    // A trimmed name from the settings file wins. A blank setting falls to the login name of the
    // process's user, and then to USER when the system has no entry for that user.
    const QString configured = QString::fromStdString(ReadIniString("System", "OperatorName", "")).trimmed();
    if (!configured.isEmpty())
        return configured;
    if (const passwd* user = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(user->pw_name);
    return qEnvironmentVariable("USER");
}

}  // namespace livedesks

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace livedesks {

// The name the other desks see beside a call this desk works on: "OperatorName" in the System
// section of the desk's settings file, else the login name.
QString operatorName();

}  // namespace livedesks

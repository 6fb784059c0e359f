// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// A call as the service announces it, with what the box said beyond the number.
struct AnnouncedCall {
    QString number;
    QDateTime time;
    QString name;              // the caller name of a multiple-data record; empty when none came
    bool keyedDigits = false;  // the number is digits keyed on the telephone (DTMF)
};

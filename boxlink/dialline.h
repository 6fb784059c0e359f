// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/telecomport.h"

#include <QString>

namespace boxlink {

// What the dial window needs of a box: the line check and the dial command. The box session
// provides it through TeleComportDialLine; tests may stand in for it.
class DialLine {
public:
    virtual ~DialLine() = default;
    virtual int CheckLine() = 0;                  // 0: handset off hook with dial tone
    virtual int Dial(const QString& digits) = 0;  // 0 success, -1 failure
};

class TeleComportDialLine : public DialLine {
public:
    explicit TeleComportDialLine(TTeleComport& box) : m_box(box) {}
    int CheckLine() override { return m_box.CheckLine(); }
    int Dial(const QString& digits) override { return m_box.Dial(digits); }

private:
    TTeleComport& m_box;
};

}  // namespace boxlink

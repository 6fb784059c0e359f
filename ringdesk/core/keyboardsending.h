// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/boxsessionhooks.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Digits keyed on the telephone typed into the focused window, framed by the configured prefix and
// suffix and optionally encoded (EncodeDtmf). The typing itself is given (TypeText).
class KeyboardSending : public boxlink::DigitSender {
public:
    struct Settings {
        bool encode = false;  // SendDTMF_Encode
        QString prefix;       // SendPassword_Pre (line breaks already expanded)
        QString suffix;       // SendPassword_Suf
    };
    using TypeText = std::function<void(const QString& text)>;

    KeyboardSending(Settings settings, TypeText typeText);

    // The text typed for keyed digits; empty when nothing is typed (encoding on and the digits not
    // a number it can carry: keying * or # must not put the bare digits on screen instead).
    QString textFor(const QString& digits) const;
    void sendDigits(const QString& digits) override;

    // The encoder (tests fix its clock).
    std::function<std::optional<std::string>(std::string_view)> encode;

private:
    Settings m_settings;
    TypeText m_typeText;
};

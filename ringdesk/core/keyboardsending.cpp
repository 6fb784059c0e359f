// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/keyboardsending.h"

#include "ringdesk/core/encodestr.h"

// By default encode reads the clock through EncodeDtmf; being a public member, it can be replaced
// after construction.
KeyboardSending::KeyboardSending(Settings settings, TypeText typeText)
    : encode([](std::string_view digits) { return EncodeDtmf(digits); }), m_settings(std::move(settings)),
      m_typeText(std::move(typeText))
{
}

QString KeyboardSending::textFor(const QString& digits) const
{
    QString body = digits;
    if (m_settings.encode) {
        const std::optional<std::string> code = encode(digits.toStdString());
        // A failed encoding returns an empty text, so the prefix and suffix are not typed on their
        // own either.
        if (!code)
            return QString();
        body = QString::fromStdString(*code);
    }
    return m_settings.prefix + body + m_settings.suffix;
}

void KeyboardSending::sendDigits(const QString& digits)
{
    const QString text = textFor(digits);
    // An empty text, or no typing function given, sends nothing.
    if (!text.isEmpty() && m_typeText)
        m_typeText(text);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Simulated key strokes into whatever window has the keyboard focus, as if a person typed them.
class KeySender {
public:
    virtual ~KeySender() = default;

    // Whether keys can be sent at all; otherwise unavailableReason() says why (no X11 display, a
    // Wayland session without X11, no XTest extension).
    virtual bool available() const = 0;
    virtual std::string unavailableReason() const = 0;

    // Types each character of text (UTF-32), from the first: the key and shift state that the
    // current keyboard map gives for it; modifiers pressed in the order Shift, then the third-level
    // shift (AltGr), the key pressed and released, the modifiers released in the same order. A
    // carriage return or line feed is the Enter key, a tab the Tab key. A character the map cannot
    // type goes to invalidKey and is skipped. With wait, pump runs after every key event so the
    // program's own windows handle each key before the next. True when text was not empty.
    virtual bool SendKeyString(const std::u32string& text, bool wait) = 0;

    std::function<void(char32_t)> invalidKey;
    std::function<void()> pump;
};

// The sender of the backend chosen at build time. display: an X display name, or empty for $DISPLAY.
std::unique_ptr<KeySender> createKeySender(const std::string& display = std::string());

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
// Key sending over the XTest extension of X11: the events enter the server's input stream and reach
// the focused window of whichever program has it.
#include "platform/keysender.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace platform {
namespace {

KeySym keysymFor(char32_t c)
{
    if (c == U'\r' || c == U'\n')
        return XK_Return;
    if (c == U'\t')
        return XK_Tab;
    if (c == U'\b')
        return XK_BackSpace;
    // Latin-1 characters are their own keysyms; every other Unicode character has 0x01000000 + c.
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return static_cast<KeySym>(c);
    if (c < 0x20 || c == 0x7F || c > 0x10FFFF)
        return NoSymbol;
    return static_cast<KeySym>(0x01000000 + c);
}

class XTestKeySender : public KeySender {
public:
    explicit XTestKeySender(const std::string& display)
    {
        const char* name = display.empty() ? nullptr : display.c_str();
        if (!name && !std::getenv("DISPLAY")) {
            m_reason = std::getenv("WAYLAND_DISPLAY")
                           ? "key sending is not available: this Wayland session has no X11 display"
                           : "key sending is not available: no X11 display (DISPLAY is not set)";
            return;
        }
        m_display = XOpenDisplay(name);
        if (!m_display) {
            m_reason = "key sending is not available: the X11 display cannot be opened";
            return;
        }
        int event, error, major, minor;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
            m_reason = "key sending is not available: the X server has no XTest extension";
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
    }
    ~XTestKeySender() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool available() const override { return m_display != nullptr; }
    std::string unavailableReason() const override { return m_reason; }

    bool SendKeyString(const std::u32string& text, bool wait) override
    {
        if (!m_display)
            return !text.empty();
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        const KeyCode level3 = XKeysymToKeycode(m_display, XK_ISO_Level3_Shift);
        for (const char32_t c : text) {
            const KeySym sym = keysymFor(c);
            const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
            // The shift level of the first group that gives the character.
            int level = -1;
            for (int l = 0; code != 0 && l < 4 && level < 0; ++l)
                if (XkbKeycodeToKeysym(m_display, code, 0, l) == sym)
                    level = l;
            if (sym == XK_Return || sym == XK_Tab || sym == XK_BackSpace)
                level = code != 0 ? 0 : -1;
            const bool needShift = level == 1 || level == 3;
            const bool needLevel3 = level >= 2;
            if (level < 0 || (needShift && shift == 0) || (needLevel3 && level3 == 0)) {
                if (invalidKey)
                    invalidKey(c);
                continue;
            }
            if (needShift)
                event(shift, true, wait);
            if (needLevel3)
                event(level3, true, wait);
            event(code, true, wait);
            event(code, false, wait);
            if (needShift)
                event(shift, false, wait);
            if (needLevel3)
                event(level3, false, wait);
        }
        return !text.empty();
    }

private:
    void event(KeyCode code, bool down, bool wait)
    {
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        // Every event is in the server before the next is made; with wait our own windows see it.
        XSync(m_display, False);
        if (wait && pump)
            pump();
    }

    Display* m_display = nullptr;
    std::string m_reason;
};

}  // namespace

std::unique_ptr<KeySender> createKeySender(const std::string& display)
{
    return std::make_unique<XTestKeySender>(display);
}

}  // namespace platform

/*
 * Turns chords and text into key events of the X test extension. Both functions look up the
 * keycode that the display's keyboard layout has for a keysym, queue presses and releases in
 * order, and flush once at the end, as Xlib would otherwise hold the events in its buffer.
 */
#include "support/XTestKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace {

KeySym Named(const std::string& part)
{
    if (part == "alt") return XK_Alt_L;
    if (part == "ctrl") return XK_Control_L;
    if (part == "shift") return XK_Shift_L;
    if (part == "super") return XK_Super_L;
    return XStringToKeysym(part.c_str());
}

void Send(Display* display, KeyCode code, bool down)
{
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
}

}  // namespace

void FakeKeys(Display* display, const std::string& chord)
{
    std::vector<KeyCode> held;
    // "alt+F4" gives "alt" from 0 to 3, then "F4" from 4 to 6; start becomes 7, past the size of
    // 6, and the loop ends.
    for (std::size_t start = 0; start <= chord.size();) {
        const std::size_t plus = chord.find('+', start + 1);  // a lone "+" is the key itself
        const std::size_t end = plus == std::string::npos ? chord.size() : plus;
        const KeyCode code = XKeysymToKeycode(display, Named(chord.substr(start, end - start)));
        Send(display, code, true);
        held.push_back(code);
        start = end + 1;
    }
    for (auto code = held.rbegin(); code != held.rend(); ++code) Send(display, *code, false);
    XFlush(display);
}

void FakeTyping(Display* display, const std::string& text)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const char c : text) {
        // Keysyms of printable ASCII equal the character codes: "A" is 0x41. Where the key's
        // unshifted symbol is "a", 0x61, the two differ and shift is held.
        const KeySym symbol = c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(display, symbol);
        // The key gives this character only with a shift when its unshifted
        // symbol is another one (upper case, most punctuation).
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
        if (shifted) Send(display, shift, true);
        Send(display, code, true);
        Send(display, code, false);
        if (shifted) Send(display, shift, false);
    }
    XFlush(display);
}

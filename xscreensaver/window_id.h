// X window ids as they come from outside (the daemon's --window-id and
// $XSCREENSAVER_WINDOW, a window named on a command line): "0x" hexadecimal,
// otherwise decimal, within 32 bits. Text and numbers only, no X.
#pragma once

#include <cstdint>

namespace vitrelle::xscreensaver {

// X ids travel in 32 bits. Xlib's Window is an unsigned long (64 bits on
// Linux) and a request carries only its low 32 bits, so a larger number from
// outside would name some other window: it names none.
constexpr bool FitsXWindowId(uint64_t value) { return value <= 0xFFFFFFFFu; }

// A window id as the daemon writes it: "0x" hex, otherwise decimal; the
// whole text must be the number and fit 32 bits. False when it is not one.
bool ParseWindowId(const char* text, unsigned long* id);

}  // namespace vitrelle::xscreensaver

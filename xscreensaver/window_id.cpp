/*
 * Reads a window id from text, checking each character before the conversion because strtoull by
 * itself would accept blanks, signs and trailing text. On failure *id is left unchanged.
 */
#include "xscreensaver/window_id.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vitrelle::xscreensaver {

bool ParseWindowId(const char* text, unsigned long* id) {
    if (text == nullptr || *text == '\0') return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    // A bare "0x" has no digits and is refused.
    if (*digits == '\0') return false;
    for (const char* p = digits; *p != '\0'; ++p)
        if (!(hex ? std::strchr("0123456789abcdefABCDEF", *p) != nullptr : (*p >= '0' && *p <= '9'))) return false;
    errno = 0;
    // The base is explicit, so "010" is ten, not octal. Too many digits set errno; "0x100000000"
    // converts but fails the 32-bit limit.
    const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
    if (errno != 0 || !FitsXWindowId(value)) return false;
    *id = (unsigned long)value;
    return true;
}

}  // namespace vitrelle::xscreensaver

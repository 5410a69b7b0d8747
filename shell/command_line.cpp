/*
 * Reduces the raw command line to a run mode and a window handle: it skips the program name,
 * switches on one letter and reads the number that follows through ParseAtoi. A letter it does not
 * know leaves the defaults, NoAction and 0.
 */
#include "shell/command_line.h"

namespace vitrelle::shell {
namespace {

bool IsCWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* SkipSpacesAndColons(const char* p) {
    while (*p == ' ' || *p == ':') ++p;
    return p;
}

// A handle from the number as the saver has always read it: a signed int
// widened to a handle.
WindowHandle HandleFrom(const char* p) { return WindowHandle(intptr_t(ParseAtoi(p))); }

}  // namespace

int32_t ParseAtoi(const char* text) {
    const char* p = text;
    while (IsCWhiteSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Holding the value at 2147483648 keeps the next multiplication far inside 64 bits however
        // many digits follow. It is one past INT32_MAX so that "-2147483648" comes out exactly;
        // without the minus it is cut to 2147483647 below.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

CommandLine ParseCommandLine(const char* line, const std::function<WindowHandle()>& foregroundWindow) {
    CommandLine result;
    const char* p = line != nullptr ? line : "";
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') ++p;
    } else {
        while (*p != '\0' && *p != ' ') ++p;
    }
    // Steps over the closing quote or the space, but never past the terminator.
    if (*p != '\0') ++p;
    while (*p == ' ') ++p;
    if (*p == '\0') {
        result.mode = RunMode::Configure;
        return result;
    }
    if (*p == '-' || *p == '/') ++p;
    switch (*p) {
    case 'p': case 'P': case 'l': case 'L':
        result.mode = RunMode::Preview;
        result.window = HandleFrom(SkipSpacesAndColons(p + 1));
        break;
    case 's': case 'S':
        result.mode = RunMode::Saver;
        break;
    case 'c': case 'C': {
        const char* rest = SkipSpacesAndColons(p + 1);
        result.mode = RunMode::Configure;
        // Colons are skipped before this test, so "/c:" counts as bare too, while "/c:0" gives 0
        // without asking for the foreground window.
        result.window = *rest == '\0' ? (foregroundWindow ? foregroundWindow() : 0) : HandleFrom(rest);
        break;
    }
    case 'a': case 'A':
        result.mode = RunMode::ChangePassword;
        result.window = HandleFrom(SkipSpacesAndColons(p + 1));
        break;
    default:
        break;
    }
    return result;
}

}  // namespace vitrelle::shell

#include "shell/daemon_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vitrelle::shell {

bool ParseWindowId(const char* text, unsigned long* id) {
    if (text == nullptr || *text == '\0') return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (*digits == '\0') return false;
    for (const char* p = digits; *p != '\0'; ++p)
        if (!(hex ? std::strchr("0123456789abcdefABCDEF", *p) != nullptr : (*p >= '0' && *p <= '9'))) return false;
    errno = 0;
    const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
    if (errno != 0 || value > 0xFFFFFFFFull) return false;
    *id = (unsigned long)value;
    return true;
}

bool ParseDaemonOptions(int argc, const char* const* argv, DaemonOptions* options, std::string* error) {
    *options = DaemonOptions();
    options->rest.push_back(argc > 0 && argv[0] != nullptr ? argv[0] : "vitrelle");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--root" || arg == "-root") {
            options->root = true;
        } else if (arg == "--window-id" || arg == "-window-id") {
            if (i + 1 >= argc || !ParseWindowId(argv[i + 1], &options->windowId)) {
                *error = arg + " expects a window id (decimal, or hexadecimal after 0x)";
                return false;
            }
            options->haveWindowId = true;
            ++i;
        } else if (arg == "--mirrors") {
            options->useMirrors = 1;
        } else if (arg == "--no-mirrors") {
            options->useMirrors = 0;
        } else {
            options->rest.push_back(arg);
        }
    }
    return true;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
    // The saver's parser skips the name up to the first space, or between
    // two quotes when it starts with one; it cannot skip a name that holds a
    // quote. Nothing reads the name, so such a name is left out for a fixed
    // one: the name never changes what the rest of the line means.
    std::string line = args.empty() ? "vitrelle" : args[0];
    if (line.find('"') != std::string::npos) line = "vitrelle";
    if (line.find(' ') != std::string::npos) line = "\"" + line + "\"";
    for (size_t i = 1; i < args.size(); ++i) {
        line += ' ';
        line += args[i];
    }
    return line;
}

}  // namespace vitrelle::shell

// Reading the X screen-saver daemon's resource text (~/.xscreensaver and its
// app-defaults file) the way the daemon reads it.
//
// A line that ends in a backslash continues on the next; then `\n`, `\r`,
// `\t` and `\x` are escapes; blank lines and lines starting with `#`, `!` or
// `;` are comments; otherwise the key runs up to the first colon and the value
// follows. When a key is set more than once, the last one holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vitrelle::xscreensaver {

enum class ResourceSyntax {
    UserFile,     // ~/.xscreensaver: the key is exactly the name, any case
    AppDefaults,  // the app-defaults file: "*programs", "XScreenSaver.programs", ...
};

// The text without the spaces, tabs and line ends around it.
std::string StripBlanks(const std::string& s);

// The text with ASCII capitals in lower case, byte by byte.
std::string LowerCase(std::string s);

// One logical line: physical lines joined where one ends in a backslash
// (dropping the backslash and line end), as the daemon joins them.
struct LogicalLine {
    size_t begin = 0;
    size_t end = 0;       // past the last physical line
    size_t lastLine = 0;  // where the last physical line starts
    int lines = 0;
    std::string joined;
};

// The logical line that starts at byte `at` of the text.
LogicalLine ReadLogicalLine(const std::string& text, size_t at);

// The escapes \n, \r, \t, and a backslash before anything else standing for
// that character; a backslash at the very end stands for nothing.
std::string UnescapeResource(const std::string& s);

// A setting: the key as the daemon compares it (up to the colon, blanks in
// front dropped) and the value, blanks around it dropped.
struct ResourceSetting {
    LogicalLine line;
    std::string key, value;
};

// The text's settings in order, comments and lines without a colon left out.
std::vector<ResourceSetting> ReadResourceSettings(const std::string& text);

// Whether a setting's key names the resource `lowerName` (in lower case).
bool KeyNamesResource(const std::string& key, const char* lowerName, ResourceSyntax syntax);

}  // namespace vitrelle::xscreensaver

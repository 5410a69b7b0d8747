// The daemon's resource text read as the daemon reads it. See
// xscreensaver_resources.h.
#include "xscreensaver/xscreensaver_resources.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace vitrelle::xscreensaver {

namespace {

// Narrower than C's isspace: \v and \f are kept as content.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end is past the \n, so it is also where the next line begins.
size_t PhysicalLineEnd(const std::string& text, size_t at) {
    const size_t newline = text.find('\n', at);
    return newline == std::string::npos ? text.size() : newline + 1;
}

}  // namespace

std::string StripBlanks(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

std::string LowerCase(std::string s) {
    // ASCII only, as strcasecmp in the C locale: the same in any locale.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

LogicalLine ReadLogicalLine(const std::string& text, size_t at) {
    LogicalLine line;
    line.begin = line.lastLine = at;
    line.end = PhysicalLineEnd(text, at);
    line.lines = 1;
    line.joined = text.substr(at, line.end - at);
    std::string& buf = line.joined;
    // A line is continued by a backslash before its \n. "a: b\" followed by "c" is cut to "a: b",
    // then joined as "a: bc" with the final \n kept, and `lines` is 2. A buffer of two bytes or
    // fewer ends the loop, so a lone backslash line continues nothing.
    while (buf.size() > 2 && (buf.back() != '\n' || buf[buf.size() - 2] == '\\')) {
        if (buf[buf.size() - 2] == '\\') buf.resize(buf.size() - 2);
        // A last line without a \n also enters the loop, and stops here because nothing is left to
        // join.
        if (line.end >= text.size()) break;
        line.lastLine = line.end;
        line.end = PhysicalLineEnd(text, line.end);
        ++line.lines;
        buf += text.substr(line.lastLine, line.end - line.lastLine);
    }
    return line;
}

std::string UnescapeResource(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and is dropped.
        if (++i >= s.size()) break;
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: out += s[i]; break;
        }
    }
    return out;
}

std::vector<ResourceSetting> ReadResourceSettings(const std::string& text) {
    std::vector<ResourceSetting> settings;
    for (size_t at = 0; at < text.size();) {
        ResourceSetting s;
        s.line = ReadLogicalLine(text, at);
        at = s.line.end;
        // Unescaping comes before stripping, so a value's final escaped \n is trimmed too, while
        // those between entries stay.
        const std::string content = StripBlanks(UnescapeResource(s.line.joined));
        // Tested on the joined line: a comment that ends in a backslash takes the next line with
        // it.
        if (content.empty() || content[0] == '#' || content[0] == '!' || content[0] == ';') continue;
        const size_t colon = content.find(':');
        if (colon == std::string::npos) continue;
        // Splits at the first colon, so a value may hold more of them. Blanks before the colon
        // stay in the key.
        s.key = content.substr(0, colon);
        s.value = StripBlanks(content.substr(colon + 1));
        settings.push_back(std::move(s));
    }
    return settings;
}

// `lowerName` must already be in lower case. In a user's file "programs :" does not match, because
// its key keeps the blank; for app-defaults the key is stripped first, and one prefix at most is
// removed.
bool KeyNamesResource(const std::string& key, const char* lowerName, ResourceSyntax syntax) {
    if (syntax == ResourceSyntax::UserFile) return LowerCase(key) == lowerName;
    std::string name = LowerCase(StripBlanks(key));
    for (const char* prefix : {"*", "xscreensaver.", "xscreensaver*"}) {
        if (name.rfind(prefix, 0) == 0) {
            name = name.substr(std::strlen(prefix));
            break;
        }
    }
    return name == lowerName;
}

}  // namespace vitrelle::xscreensaver

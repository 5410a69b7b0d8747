// Help texts' option column: a description filled with words to a width,
// each line after the first indented like the column.
#pragma once

#include <cstddef>
#include <string>

namespace vitrelle {

// The first line goes after what the caller printed up to `indent`; the
// text ends with a newline. A word longer than a line gets a line of its own.
inline std::string OptionText(const std::string& text, size_t indent, size_t width) {
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line + "\n";
}

}  // namespace vitrelle

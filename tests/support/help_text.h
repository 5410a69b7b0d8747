// Help texts as a reader takes them: the words, whatever the line breaks.
#pragma once

#include <cctype>
#include <string>

namespace vitrelle::test {

// Every run of white space as one space, none at the start.
inline std::string SingleSpaced(const std::string& text) {
    std::string words;
    for (char c : text) {
        if (std::isspace((unsigned char)c) == 0) words += c;
        else if (!words.empty() && words.back() != ' ') words += ' ';
    }
    return words;
}

}  // namespace vitrelle::test

// Registry files for the settings store's tests: the export header and the
// two sections the saver reads, text in the registry editors' encodings, and
// a table of file contents with the settings each gives.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vitrelle::test {

inline const std::string kHeader = "Windows Registry Editor Version 5.00\n";
inline const std::string kSystem = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n";
inline const std::string kOwn = "[HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork]\n";

std::string ToCrlf(const std::string& text);
// UTF-8 text as UTF-16LE code units, without a BOM.
std::string Utf16Units(const std::string& text);
// As the registry editors export: UTF-16LE with a BOM.
std::string Utf16(const std::string& text);

struct Values {
    uint32_t passwordDelay;
    int32_t mouseThreshold;
    int32_t useMirrors;
    uint32_t scopeTypes;
};

// The settings when the file gives none.
inline const Values kDefaults = {15, 50, 1, 7};

struct ReadCase {
    const char* label;
    std::optional<std::string> contents;  // none: no file at all
    Values expected;
};

void PrintTo(const ReadCase& c, std::ostream* os);

// File contents and what the saver reads from each; the labels name them.
const std::vector<ReadCase>& ReadCases();

}  // namespace vitrelle::test

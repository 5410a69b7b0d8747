// The text of UTF-16LE files as the registry editors export them, kept as
// UTF-8 while it is parsed and changed. A code unit that pairs with nothing
// (a lone surrogate) becomes the three bytes UTF-8 would give it, and goes
// back as that unit, so that every file comes back unit for unit.
#pragma once

#include <cstddef>
#include <string>

namespace vitrelle::regfile {

// The UTF-16LE bytes from `at` (an even count) as UTF-8 text.
std::string DecodeUtf16(const std::string& bytes, size_t at);

// The text as UTF-16LE, appended to *out; false for bytes that are not UTF-8
// (a name given by a caller, say), which such a file cannot hold.
bool EncodeUtf16(const std::string& text, std::string* out);

}  // namespace vitrelle::regfile

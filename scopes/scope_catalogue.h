// The scope types: each one's number (ScopeFactory's type, --scope's value,
// bit 1 << number of the settings' scope-type mask), its name as the help
// texts, the daemon's menu and the manual page give it, and what it needs.
// A new type is added here and built in ScopeFactory (which does not compile
// without it); the option parsers and help texts follow from this table, and
// the tests name the texts that still lack it.
#pragma once

#include <string>

namespace vitrelle {

struct ScopeType {
    int number;
    const char* name;
    bool showsPictures;  // needs a folder of pictures (--photos)
};

// In number order, from 0; the first is the default.
inline constexpr ScopeType kScopeTypes[] = {
    {0, "Platonic Solids", false},
    {1, "Classic Parlor", false},
    {2, "Photos", true},
};
inline constexpr int kScopeTypeCount = int(sizeof(kScopeTypes) / sizeof(kScopeTypes[0]));

constexpr bool NumberedInOrder() {
    for (int i = 0; i < kScopeTypeCount; ++i)
        if (kScopeTypes[i].number != i) return false;
    return true;
}
static_assert(NumberedInOrder(), "kScopeTypes[n] is scope type n");

// The entry for `number`; nullptr for a number no scope has.
constexpr const ScopeType* FindScopeType(int number) {
    return number >= 0 && number < kScopeTypeCount ? &kScopeTypes[number] : nullptr;
}

constexpr bool ShowsPictures(int number) {
    const ScopeType* type = FindScopeType(number);
    return type != nullptr && type->showsPictures;
}

// For help texts and messages: "0 (Platonic Solids), 1 (Classic Parlor) or 2 (Photos)".
inline std::string ScopeChoices() {
    std::string text;
    for (const ScopeType& type : kScopeTypes) {
        if (type.number > 0) text += type.number + 1 < kScopeTypeCount ? ", " : " or ";
        text += std::to_string(type.number) + " (" + type.name + ")";
    }
    return text;
}

}  // namespace vitrelle

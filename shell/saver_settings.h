// SaverSettings: the standard screen-saver settings of the user, the saver's
// own two options, and the run state the window procedure closes by.
#pragma once

#include <cstdint>
#include <string>

#include "shell/registry.h"
#include "shell/types.h"

namespace vitrelle::shell {

constexpr const char* kSystemKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
constexpr const char* kOwnKey = "Software\\Ostrel\\Gleamwork";

constexpr uint32_t kDefaultPasswordDelay = 15;  // seconds
constexpr int32_t kDefaultMouseThreshold = 50;  // pixels
constexpr int32_t kDefaultUseMirrors = 1;
// Bits of "ScopeTypes", the scope types ticked in the dialog.
constexpr uint32_t kScopePlatonicBit = 1;
constexpr uint32_t kScopeParlorBit = 2;
constexpr uint32_t kScopePhotosBit = 4;
constexpr uint32_t kDefaultScopeTypes = kScopePlatonicBit | kScopeParlorBit | kScopePhotosBit;

struct SaverSettings {
    WindowHandle window = 0;
    uint32_t passwordDelay = kDefaultPasswordDelay;
    int32_t mouseThreshold = kDefaultMouseThreshold;
    Point startCursor;
    uint32_t startTick = 0;
    int checkingPassword = 0;
    int closeRequested = 0;
    int32_t useMirrors = kDefaultUseMirrors;
    uint32_t scopeTypes = kDefaultScopeTypes;

    // "Password Delay" and "Mouse Threshold"; clears checkingPassword.
    void ReadSystemSettings(Registry& registry);
    // "UseMirrors" and "ScopeTypes".
    void ReadOwnSettings(Registry& registry);
    // Both own options as DWORDs; creates the key when missing. False when
    // they were not both stored, with the store's reason (the file or key
    // and the cause) in *error; what was stored before stays as it was.
    bool WriteOwnSettings(Registry& registry, std::string* error = nullptr) const;
};

// Reads a 4-byte value into *field; a missing, longer or shorter value
// leaves it as it is.
void QueryDword(Registry& registry, RegistryKey key, const char* name, uint32_t* field);

}  // namespace vitrelle::shell

/*
 * Moves the settings between SaverSettings and the registry store. Both reads first reset their
 * fields to the defaults and then overlay what the store holds, so a missing key or value leaves
 * the default in place. The write collects the first reason it is given for a failure.
 */
#include "shell/saver_settings.h"

#include <cstring>

namespace vitrelle::shell {

// The size goes in as the buffer's capacity and comes back as the value's length. The bytes are
// joined lowest first, whatever the host's byte order: hex 32 00 00 00 gives 50.
void QueryDword(Registry& registry, RegistryKey key, const char* name, uint32_t* field) {
    uint8_t data[4] = {};
    uint32_t size = sizeof(data);
    // A value shorter than four bytes has no meaning as a DWORD: keep the default.
    if (!registry.QueryValue(key, name, data, &size) || size != sizeof(data)) return;
    *field = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

namespace {

// The copy starts as the current field, so a failed read writes the same value back. The bits are
// carried over unchanged: FF FF FF FF becomes -1.
void QuerySigned(Registry& registry, RegistryKey key, const char* name, int32_t* field) {
    uint32_t value = uint32_t(*field);
    QueryDword(registry, key, name, &value);
    std::memcpy(field, &value, sizeof(value));
}

}  // namespace

void SaverSettings::ReadSystemSettings(Registry& registry) {
    passwordDelay = kDefaultPasswordDelay;
    mouseThreshold = kDefaultMouseThreshold;
    checkingPassword = 0;
    RegistryKey key = 0;
    if (!registry.OpenKey(kSystemKey, &key)) return;
    QueryDword(registry, key, "Password Delay", &passwordDelay);
    QuerySigned(registry, key, "Mouse Threshold", &mouseThreshold);
    registry.CloseKey(key);
}

void SaverSettings::ReadOwnSettings(Registry& registry) {
    useMirrors = kDefaultUseMirrors;
    scopeTypes = kDefaultScopeTypes;
    RegistryKey key = 0;
    if (!registry.OpenKey(kOwnKey, &key)) return;
    QuerySigned(registry, key, "UseMirrors", &useMirrors);
    QueryDword(registry, key, "ScopeTypes", &scopeTypes);
    registry.CloseKey(key);
}

bool SaverSettings::WriteOwnSettings(Registry& registry, std::string* error) const {
    std::string why;
    RegistryKey key = 0;
    if (!registry.CreateKey(kOwnKey, &key)) {
        why = registry.LastError();
    } else {
        // The first failure is the one to tell; the key is closed all the same.
        if (!registry.SetDword(key, "UseMirrors", uint32_t(useMirrors))) why = registry.LastError();
        if (!registry.SetDword(key, "ScopeTypes", scopeTypes) && why.empty()) why = registry.LastError();
        // Changes may reach the store only at this point, so a failed close fails the whole write
        // even after both values were accepted.
        const bool closed = registry.CloseKey(key);
        if (!closed && why.empty()) why = registry.LastError();
        if (closed && why.empty()) return true;
    }
    // Creating or closing the key can fail with an empty LastError; the caller still gets a text
    // to show.
    if (why.empty()) why = "the settings store gave no reason";
    if (error != nullptr) *error = why;
    return false;
}

}  // namespace vitrelle::shell

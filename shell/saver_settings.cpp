#include "shell/saver_settings.h"

#include <cstring>

namespace vitrelle::shell {

void QueryDword(Registry& registry, RegistryKey key, const char* name, uint32_t* field) {
    uint8_t data[4] = {};
    uint32_t size = sizeof(data);
    // A value shorter than four bytes has no meaning as a DWORD: keep the default.
    if (!registry.QueryValue(key, name, data, &size) || size != sizeof(data)) return;
    *field = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

namespace {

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

void SaverSettings::WriteOwnSettings(Registry& registry) const {
    RegistryKey key = 0;
    if (!registry.CreateKey(kOwnKey, &key)) return;
    registry.SetDword(key, "UseMirrors", uint32_t(useMirrors));
    registry.SetDword(key, "ScopeTypes", scopeTypes);
    registry.CloseKey(key);
}

}  // namespace vitrelle::shell

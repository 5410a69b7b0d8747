// The Linux settings store (RegistryFile) from the command line, for the
// round trip with Wine's regedit in saver_tests.sh. A test helper, never
// installed.
//
//   regfile_tool read FILE                   the four settings as the saver reads them
//   regfile_tool write FILE MIRRORS TYPES    the dialog's OK; on failure the reason
//                                            goes to standard error, exit code 1
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/regfile/registry_file.h"
#include "shell/saver_settings.h"

int main(int argc, char** argv) {
    using namespace vitrelle;
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        regfile::RegistryFile registry(argv[2]);
        shell::SaverSettings settings;
        settings.ReadSystemSettings(registry);
        settings.ReadOwnSettings(registry);
        std::printf("PasswordDelay=%u MouseThreshold=%d UseMirrors=%d ScopeTypes=%u\n", settings.passwordDelay,
                    settings.mouseThreshold, settings.useMirrors, settings.scopeTypes);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "write") == 0) {
        regfile::RegistryFile registry(argv[2]);
        shell::SaverSettings settings;
        settings.useMirrors = int32_t(std::strtol(argv[3], nullptr, 0));
        settings.scopeTypes = uint32_t(std::strtoul(argv[4], nullptr, 0));
        std::string error;
        if (settings.WriteOwnSettings(registry, &error)) return 0;
        std::fprintf(stderr, "regfile_tool: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "usage: regfile_tool read FILE | write FILE MIRRORS TYPES\n");
    return 2;
}

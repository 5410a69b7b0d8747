// Cost of reading the settings file: the start-up reads of a run (both keys
// through a fresh store), for a small file as the dialog writes it and for
// one near the 1 MiB limit.
#include <benchmark/benchmark.h>

#include <string>

#include "backends/regfile/registry_file.h"
#include "shell/saver_settings.h"
#include "tests/support/temp_dir.h"

namespace {

// The settings file in `folder`, with `padding` bytes of comment lines.
std::string MakeFile(const vitrelle::test::TempDir& folder, size_t padding) {
    std::string text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
        "\"Password Delay\"=dword:0000000f\n\"Mouse Threshold\"=dword:00000032\n\n"
        "[HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork]\n"
        "\"UseMirrors\"=dword:00000001\n\"ScopeTypes\"=dword:00000007\n";
    for (; padding >= 64; padding -= 64) text += std::string(62, ';') + "\n";  // a comment line
    const std::string path = folder.path() + "/registry.reg";
    vitrelle::test::WriteFile(path, text);
    return path;
}

void StartUpReads(benchmark::State& state) {
    const vitrelle::test::TempDir folder("bench");
    const std::string path = MakeFile(folder, size_t(state.range(0)));
    for (auto _ : state) {
        vitrelle::regfile::RegistryFile registry(path);
        vitrelle::shell::SaverSettings settings;
        settings.ReadSystemSettings(registry);
        settings.ReadOwnSettings(registry);
        benchmark::DoNotOptimize(settings.scopeTypes);
    }
}
BENCHMARK(StartUpReads)->Arg(0)->Arg(900 << 10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

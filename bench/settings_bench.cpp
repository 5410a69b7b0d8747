// Cost of reading the settings file: the start-up reads of a run (both keys
// through a fresh store), for a small file as the dialog writes it and for
// one near the 1 MiB limit.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "backends/regfile/registry_file.h"
#include "shell/saver_settings.h"

namespace {

std::string MakeFile(size_t padding) {
    char folder[] = "/tmp/vitrelle-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    const std::string path = std::string(folder) + "/registry.reg";
    std::ofstream out(path, std::ios::binary);
    out << "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
           "\"Password Delay\"=dword:0000000f\n\"Mouse Threshold\"=dword:00000032\n\n"
           "[HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork]\n"
           "\"UseMirrors\"=dword:00000001\n\"ScopeTypes\"=dword:00000007\n";
    while (padding >= 64) {
        out << std::string(62, ';') << "\n";  // a comment line
        padding -= 64;
    }
    return path;
}

void StartUpReads(benchmark::State& state) {
    const std::string path = MakeFile(size_t(state.range(0)));
    for (auto _ : state) {
        vitrelle::platform::RegistryFile registry(path);
        vitrelle::shell::SaverSettings settings;
        settings.ReadSystemSettings(registry);
        settings.ReadOwnSettings(registry);
        benchmark::DoNotOptimize(settings.scopeTypes);
    }
    unlink(path.c_str());
}
BENCHMARK(StartUpReads)->Arg(0)->Arg(900 << 10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

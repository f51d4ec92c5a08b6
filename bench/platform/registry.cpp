// The registry's cost per call, on a private database file: a settings read as the helper
// objects do it (open, query, close), a settings write (one committed transaction), and a
// registrar script of one class.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/com/registrar.h"
#include "addon/settings/registry_settings.h"

namespace {

// One database file for the whole run, removed at its end.
class PrivateRegistry {
 public:
  PrivateRegistry() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrix-bench-XXXXXX").string();
    m_folder = mkdtemp(pattern.data()) ? pattern : std::string();
    setenv("OMBRIX_REGISTRY", (m_folder / "registry.db").c_str(), 1);
  }
  ~PrivateRegistry() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

 private:
  std::filesystem::path m_folder;
};

const PrivateRegistry registry;

void ReadSetting(benchmark::State& state) {
  CRegistrySettings(kSettingsBasePath).WriteInt(1, kOptionsSection, kDisableDebuggerValue);
  for (auto _ : state) benchmark::DoNotOptimize(CRegistrySettings(kSettingsBasePath).ReadInt(kOptionsSection, kDisableDebuggerValue));
}
BENCHMARK(ReadSetting);

void WriteSetting(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) CRegistrySettings(kSettingsBasePath).WriteInt(++value, kOptionsSection, u"Counter");
}
BENCHMARK(WriteSetting);

void RegisterClassScript(benchmark::State& state) {
  const std::u16string script = uR"(HKCR { NoRemove CLSID { ForceRemove {11111111-2222-3333-4444-555555555555} = s 'x'
    { ProgID = s 'Sample.1' InprocServer32 = s '%MODULE%' { val ThreadingModel = s 'Apartment' } } } })";
  const std::vector<ombrix::com::RegistrarReplacement> replacements = {{u"Module", u"/opt/libsample.so"}};
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ombrix::com::RunRegistrarScript(script, ombrix::com::RegistrarMode::Register, replacements));
}
BENCHMARK(RegisterClassScript);

}  // namespace

BENCHMARK_MAIN();

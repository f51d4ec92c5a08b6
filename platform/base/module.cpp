/*
 * Implements the module functions on top of the dynamic linker, with a table for what the linker
 * does not track: load counts, attached entry points, and modules that are not mapped at all.
 * Loading tries the built-in modules first, then resolves a path and either reads the file's
 * resource section or maps the file with dlopen. Handles without a record are checked with dladdr,
 * so libraries that the linker mapped by itself work too. One recursive lock guards the table, and
 * the helpers that take the table expect their caller to hold it.
 */
#include "platform/base/module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/built_in_module.h"
#include "platform/base/drive_map.h"
#include "platform/base/elf_section.h"
#include "platform/base/last_error.h"
#include "platform/base/module_resources.h"
#include "platform/base/module_table.h"
#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"

namespace ombrix::kernel {

namespace {

namespace fs = std::filesystem;

// The kind decides where exports and resources come from: for a Library from the linker and the
// registered directories, for the other two from the record itself.
enum class ModuleKind { Library, BuiltIn, DataFile };

struct ModuleRecord {
  explicit ModuleRecord(ModuleKind recordKind) : kind(recordKind) {}
  ModuleKind kind;
  HMODULE handle = nullptr;
  fs::path path;        // libraries and data files
  std::u16string name;  // built-in modules
  void* library = nullptr;
  // Loads not yet matched by FreeLibrary. It is separate from the linker's own count, of which a
  // Library record holds a single reference.
  unsigned loadCount = 0;
  bool pinned = false;            // stays loaded whatever FreeLibrary says
  DllEntryPoint entry = nullptr;  // set while attached
  std::map<std::string, FARPROC> exports;
  std::vector<BYTE> resources;
};

// Folds only ASCII a to z, so other letters must match exactly. Passing both ends to std::equal
// makes names of different length unequal instead of reading past the shorter one.
bool SameNameWithoutCase(std::u16string_view a, std::u16string_view b) {
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

std::u16string_view LastComponent(std::u16string_view path) {
  const auto slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// Null when the address is null or lies in no mapped object. Handles are compared with this
// result, so bases must come from here to match.
HMODULE BaseContaining(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// The kernel passes the address of the executable's program headers in AT_PHDR. They lie inside
// its mapping, which is enough for dladdr to find the base.
HMODULE ExecutableBase() { return BaseContaining(reinterpret_cast<const void*>(getauxval(AT_PHDR))); }

fs::path ExecutablePath() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error);
}

// A mapped library or the executable: its handle is the address of its first mapped byte.
bool IsMappedBase(HMODULE module) { return module && BaseContaining(module) == module; }

// The executable is asked for through /proc, because dladdr may report it by the name it was
// started with. For a library the linker's name is made canonical, or kept as it is when that
// fails.
fs::path MappedPath(HMODULE module) {
  if (module == ExecutableBase()) return ExecutablePath();
  Dl_info info{};
  if (!dladdr(module, &info) || !info.dli_fname) return {};
  std::error_code error;
  const fs::path path = fs::canonical(info.dli_fname, error);
  return error ? fs::path(info.dli_fname) : path;
}

// l_ld points at the library's dynamic section, which is inside its mapping. Going through
// BaseContaining gives the same base that dladdr reports elsewhere; l_addr is a load offset and
// need not equal it.
HMODULE BaseOfLibrary(void* library) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  return BaseContaining(map->l_ld);
}

// The library's own DllMain, never one that the lookup finds in a dependency.
DllEntryPoint OwnEntryPoint(void* library, HMODULE base) {
  // dlsym on a library handle also searches its dependencies, so a symbol found in another module
  // must be dropped.
  void* symbol = dlsym(library, "DllMain");
  if (!symbol || BaseContaining(symbol) != base) return nullptr;
  return reinterpret_cast<DllEntryPoint>(symbol);
}

struct MappedObject {
  HMODULE base;
  fs::path path;
};

// Lists what is mapped now, including libraries that have no record in the table. The first
// loadable segment of an object is enough to find its base, hence the break; returning 0 makes the
// iteration go on to the next object.
std::vector<MappedObject> MappedObjects() {
  std::vector<MappedObject> objects;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
          const HMODULE base = BaseContaining(reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
          if (base) static_cast<std::vector<MappedObject>*>(data)->push_back({base, MappedPath(base)});
          break;
        }
        return 0;
      },
      &objects);
  return objects;
}

// Owns the records, keyed by handle. Find and its siblings return bare pointers that last until
// Erase, so keep Lock() held for as long as one is in use. The lock is recursive because a DllMain
// run under it may call module functions on the same thread.
class ModuleTable {
 public:
  std::recursive_mutex& Lock() { return m_lock; }

  ModuleRecord* Find(HMODULE handle) {
    auto it = m_records.find(handle);
    return it == m_records.end() ? nullptr : it->second.get();
  }

  ModuleRecord* FindBuiltIn(std::u16string_view name) {
    const auto wanted = LastComponent(name);
    for (auto& [handle, record] : m_records)
      if (record->kind == ModuleKind::BuiltIn && SameNameWithoutCase(record->name, wanted)) return record.get();
    return nullptr;
  }

  // Compares the files themselves and not the spelling of the paths, so a symbolic link finds its
  // target. A path that cannot be examined counts as no match.
  ModuleRecord* FindByPath(const fs::path& path, ModuleKind kind) {
    std::error_code error;
    for (auto& [handle, record] : m_records)
      if (record->kind == kind && fs::equivalent(record->path, path, error)) return record.get();
    return nullptr;
  }

  // A record that arrives with a handle, a mapped base, keeps it. Otherwise the handle comes from
  // the record's address, which stays the same when the owning pointer moves into the map.
  ModuleRecord* Insert(std::unique_ptr<ModuleRecord> record) {
    if (!record->handle) record->handle = HandleFor(*record);
    auto* inserted = record.get();
    m_records[record->handle] = std::move(record);
    return inserted;
  }

  void Erase(HMODULE handle) { m_records.erase(handle); }

 private:
  // Built-in modules and data files get the record's address as handle; a data file's is
  // marked in its low bit, as real data-file handles are. Neither is ever a mapped base.
  static HMODULE HandleFor(ModuleRecord& record) {
    // Alignment leaves the low bit of a record's address free: a data file recorded at 0x5000 gets
    // handle 0x5001, a built-in module there gets 0x5000.
    auto value = reinterpret_cast<ULONG_PTR>(&record);
    if (record.kind == ModuleKind::DataFile) value |= 1;
    return reinterpret_cast<HMODULE>(value);
  }

  std::recursive_mutex m_lock;
  std::map<HMODULE, std::unique_ptr<ModuleRecord>> m_records;
};

ModuleTable& Modules() {
  static ModuleTable table;
  return table;
}

// Where LoadLibraryW finds a file: a path as the drive map has it; a bare name in the
// executable's folder, or else through the dynamic linker's own search.
fs::path LibraryPath(std::u16string_view name) {
  if (name.find_first_of(u"\\/:") == std::u16string_view::npos) {
    const fs::path beside = ExecutablePath().parent_path() / ombrix::WideToUtf8(name);
    std::error_code error;
    // The bare name is passed on without a folder, since dlopen runs its search only for names
    // without a slash.
    return fs::exists(beside, error) ? beside : fs::path(ombrix::WideToUtf8(name));
  }
  // A path that the drive map cannot translate becomes an empty one, which LoadLibraryExW reports
  // as ERROR_MOD_NOT_FOUND.
  return ombrix::HostPathFromWindowsPath(name).value_or(fs::path());
}

// A file already loaded as a library is not read again: its count goes up and the mapped base is
// the answer. Otherwise a new record is made, even when the same file is already open as data, so
// such handles are released independently.
HMODULE LoadDataFile(ModuleTable& table, const fs::path& path) {
  if (auto* library = table.FindByPath(path, ModuleKind::Library)) {
    ++library->loadCount;
    return library->handle;
  }
  auto read = ReadElfSection(path, kResourceSectionName);
  if (read.error) return FailWith<HMODULE>(read.error, nullptr);
  auto record = std::make_unique<ModuleRecord>(ModuleKind::DataFile);
  record->path = path;
  record->loadCount = 1;
  record->resources = std::move(read.bytes).value_or(std::vector<BYTE>());
  return table.Insert(std::move(record))->handle;
}

HMODULE LoadMapped(ModuleTable& table, const fs::path& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::error_code error;
    // For a bare name it is unknown where the linker looked, so a failure is reported as not
    // found; only a path with a folder can be checked for a file that exists but does not load.
    const bool exists = path.has_parent_path() ? fs::exists(path, error) : false;
    return FailWith<HMODULE>(exists ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND, nullptr);
  }
  const HMODULE base = BaseOfLibrary(library);
  // The dlopen above took one more linker reference. Giving it back leaves the record with exactly
  // one, which Release closes. DllMain does not run again.
  if (auto* loaded = table.Find(base)) {
    ++loaded->loadCount;
    dlclose(library);
    return base;
  }
  auto fresh = std::make_unique<ModuleRecord>(ModuleKind::Library);
  fresh->handle = base;
  fresh->path = MappedPath(base);
  fresh->library = library;
  fresh->loadCount = 1;
  // The record goes in before DllMain runs, so module calls made from DllMain already find it.
  ModuleRecord* record = table.Insert(std::move(fresh));
  if (DllEntryPoint entry = OwnEntryPoint(library, base)) {
    if (!entry(base, DLL_PROCESS_ATTACH, nullptr)) {
      entry(base, DLL_PROCESS_DETACH, nullptr);
      table.Erase(base);
      dlclose(library);
      return FailWith<HMODULE>(ERROR_DLL_INIT_FAILED, nullptr);
    }
    // Set only after a successful attach, so Release sends DLL_PROCESS_DETACH only to a library
    // that accepted the attach.
    record->entry = entry;
  }
  return base;
}

// Lowers the count and unloads at zero: with a count of 2 the first call leaves 1 and returns, the
// second detaches and closes. A count of 0 is not lowered further, as it would wrap. Built-in
// modules stay registered at zero; UnregisterBuiltInModule or a new registration removes them.
void Release(ModuleTable& table, ModuleRecord& record) {
  if (record.loadCount > 0) --record.loadCount;
  if (record.loadCount > 0 || record.pinned || record.kind == ModuleKind::BuiltIn) return;
  // Copied first because Erase destroys the record. The detach call must come before dlclose,
  // while the library's code is still mapped.
  const HMODULE handle = record.handle;
  void* library = record.library;
  if (record.entry) record.entry(handle, DLL_PROCESS_DETACH, nullptr);
  table.Erase(handle);
  if (library) dlclose(library);
}

FARPROC MappedExport(HMODULE module, LPCSTR name) {
  const fs::path path = MappedPath(module);
  // RTLD_NOLOAD only reopens what is already mapped, so asking for an export never loads a
  // library. The dlclose below returns just this extra reference.
  void* library = module == ExecutableBase() ? dlopen(nullptr, RTLD_LAZY) : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* symbol = dlsym(library, name);
  dlclose(library);
  // The search can also reach dependencies, so a symbol from another module is refused.
  if (!symbol || BaseContaining(symbol) != module) return nullptr;
  return reinterpret_cast<FARPROC>(symbol);
}

// A name with a slash is compared as a file, others by file name without case. A path that the
// drive map cannot translate matches nothing.
std::optional<HMODULE> MappedByName(std::u16string_view name) {
  const bool isPath = name.find_first_of(u"\\/") != std::u16string_view::npos;
  const auto path = isPath ? ombrix::HostPathFromWindowsPath(name) : std::nullopt;
  for (const auto& object : MappedObjects()) {
    std::error_code error;
    const bool matches = isPath ? path && fs::equivalent(object.path, *path, error)
                                : SameNameWithoutCase(ombrix::Utf8ToWide(object.path.filename().string()), name);
    if (matches) return object.base;
  }
  return std::nullopt;
}

}  // namespace

// Nothing means that the handle names no module; an empty list means a module without resources.
// For built-in modules and data files the span points into the record and is valid only until that
// record is erased.
std::optional<std::vector<std::span<const BYTE>>> ResourceDataOf(HMODULE module) {
  auto& table = Modules();
  std::lock_guard lock(table.Lock());
  if (!module) module = ExecutableBase();
  if (auto* record = table.Find(module); record && record->kind != ModuleKind::Library) {
    if (record->resources.empty()) return std::vector<std::span<const BYTE>>();
    return std::vector<std::span<const BYTE>>{record->resources};
  }
  if (!IsMappedBase(module)) return std::nullopt;
  return RegisteredResources(module);
}

// Answers a copy, so the bytes outlive the registration.
std::optional<std::vector<BYTE>> BuiltInResourceData(std::u16string_view name) {
  auto& table = Modules();
  std::lock_guard lock(table.Lock());
  auto* record = table.FindBuiltIn(name);
  if (!record) return std::nullopt;
  return record->resources;
}

}  // namespace ombrix::kernel

namespace ombrix {

HMODULE RegisterBuiltInModule(BuiltInModule module) {
  auto& table = kernel::Modules();
  std::lock_guard lock(table.Lock());
  // Registering a name again replaces the earlier module whatever its load count, so a lookup by
  // name cannot find the old one.
  if (auto* earlier = table.FindBuiltIn(module.name)) table.Erase(earlier->handle);
  auto record = std::make_unique<kernel::ModuleRecord>(kernel::ModuleKind::BuiltIn);
  record->name = std::move(module.name);
  record->exports = std::move(module.exports);
  record->resources = std::move(module.resources);
  return table.Insert(std::move(record))->handle;
}

bool UnregisterBuiltInModule(std::u16string_view name) {
  auto& table = kernel::Modules();
  std::lock_guard lock(table.Lock());
  auto* record = table.FindBuiltIn(name);
  if (!record) return false;
  table.Erase(record->handle);
  return true;
}

}  // namespace ombrix

using ombrix::kernel::FailWith;
using ombrix::kernel::ModuleKind;
using ombrix::kernel::Modules;

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
  if (!fileName || !*fileName) return FailWith<HMODULE>(ERROR_INVALID_PARAMETER, nullptr);
  auto& table = Modules();
  std::lock_guard lock(table.Lock());
  // Built-in modules come before files and are matched by the last component alone: if tools.dll
  // is registered, a load of C:\x\tools.dll answers the built-in one, whatever the flags.
  if (auto* builtIn = table.FindBuiltIn(fileName)) {
    ++builtIn->loadCount;
    return builtIn->handle;
  }
  const auto path = ombrix::kernel::LibraryPath(fileName);
  if (path.empty()) return FailWith<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
  constexpr DWORD kAsData = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
  if (flags & kAsData) return ombrix::kernel::LoadDataFile(table, path);
  return ombrix::kernel::LoadMapped(table, path);
}

BOOL FreeLibrary(HMODULE module) {
  auto& table = Modules();
  std::lock_guard lock(table.Lock());
  if (auto* record = table.Find(module)) {
    ombrix::kernel::Release(table, *record);
    return TRUE;
  }
  // Mapped by the dynamic linker alone: pinned for the life of the process.
  if (ombrix::kernel::IsMappedBase(module)) return TRUE;
  return FailWith<BOOL>(ERROR_INVALID_HANDLE, FALSE);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  // A value that fits in 16 bits is an ordinal and not a pointer, so it must be refused before it
  // is read as a string.
  if (!procName || IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(procName)))
    return FailWith<FARPROC>(ERROR_PROC_NOT_FOUND, nullptr);
  auto& table = Modules();
  std::lock_guard lock(table.Lock());
  if (!module) module = ombrix::kernel::ExecutableBase();
  // Data files have no entries in exports, so a lookup in one fails with ERROR_PROC_NOT_FOUND.
  if (auto* record = table.Find(module); record && record->kind != ModuleKind::Library) {
    auto it = record->exports.find(procName);
    return it == record->exports.end() ? FailWith<FARPROC>(ERROR_PROC_NOT_FOUND, nullptr) : it->second;
  }
  if (!ombrix::kernel::IsMappedBase(module)) return FailWith<FARPROC>(ERROR_INVALID_HANDLE, nullptr);
  FARPROC found = ombrix::kernel::MappedExport(module, procName);
  return found ? found : FailWith<FARPROC>(ERROR_PROC_NOT_FOUND, nullptr);
}

// Looks the name up under the lock and copies it out after the lock is released.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::u16string name;
  {
    auto& table = Modules();
    std::lock_guard lock(table.Lock());
    if (!module) module = ombrix::kernel::ExecutableBase();
    if (auto* record = table.Find(module); record && record->kind == ModuleKind::BuiltIn) {
      name = record->name;
    } else if (record && record->kind == ModuleKind::DataFile) {
      name = ombrix::Utf8ToWide(record->path.string());
    } else if (ombrix::kernel::IsMappedBase(module)) {
      name = ombrix::Utf8ToWide(ombrix::kernel::MappedPath(module).string());
    } else {
      return FailWith<DWORD>(ERROR_MOD_NOT_FOUND, 0);
    }
  }
  if (!fileName || size == 0) return FailWith<DWORD>(ERROR_INSUFFICIENT_BUFFER, 0);
  // Equal length is already too long, as the NUL needs a place: tools.dll has 9 characters and
  // needs a size of 10. With size 6 the caller gets "tools" and its NUL, and the answer is 6.
  if (name.size() >= size) {
    std::copy_n(name.begin(), size - 1, fileName);
    fileName[size - 1] = u'\0';
    return FailWith<DWORD>(ERROR_INSUFFICIENT_BUFFER, size);
  }
  std::copy(name.begin(), name.end(), fileName);
  fileName[name.size()] = u'\0';
  // Success resets the last error as well, so an older code is not mistaken for truncation.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(name.size());
}

// Searches built-in modules, then what is mapped; files loaded as data are not found by name.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return ombrix::kernel::ExecutableBase();
  auto& table = Modules();
  std::lock_guard lock(table.Lock());
  if (auto* builtIn = table.FindBuiltIn(moduleName)) return builtIn->handle;
  if (auto mapped = ombrix::kernel::MappedByName(moduleName)) return *mapped;
  return FailWith<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  constexpr DWORD kKnown = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                           GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  constexpr DWORD kContradicting = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  // Unknown flags are refused, and so is pinning together with leaving the count alone.
  if (!module || (flags & ~kKnown) || (flags & kContradicting) == kContradicting)
    return FailWith<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  *module = nullptr;
  auto& table = Modules();
  std::lock_guard lock(table.Lock());
  HMODULE found = nullptr;
  // With this flag the pointer is an address and must not be read as text. Only mapped modules can
  // be found this way.
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
    found = ombrix::kernel::BaseContaining(moduleName);
  else
    found = GetModuleHandleW(moduleName);
  if (!found) return FailWith<BOOL>(ERROR_MOD_NOT_FOUND, FALSE);
  // Pinning sets a mark that Release checks and leaves the count as it is. A module without a
  // record has no count to raise, but its handle is still answered.
  if (auto* record = table.Find(found)) {
    if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) record->pinned = true;
    else if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) ++record->loadCount;
  }
  *module = found;
  return TRUE;
}

BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

/*
 * Answers the resource functions by reading the module's directories anew on each call:
 * ResourcesOf flattens them into one list, which Find searches by key and Resolve by handle. A
 * handle is the address of the resource's DirectoryEntry in the module's own data, so it outlives
 * the list it was found in. LoadResource and SizeofResource go through Resolve, while LoadStringW
 * asks Find for a string block and walks it.
 */
#include "platform/base/resource.h"

#include <algorithm>
#include <optional>

#include "platform/base/last_error.h"
#include "platform/base/module_table.h"
#include "platform/base/resource_directory.h"
#include "platform/base/resource_writer.h"
#include "platform/base/winerror.h"

namespace {

using ombrix::kernel::FailWith;
using ombrix::resources::KeyFromArgument;
using ombrix::resources::ResourceKey;
using ombrix::resources::ResourceView;

// No value means that the handle names no module, an empty list that the module has no readable
// resources; callers report the two differently. The views point into the module's data, not into
// the local vector of spans, so they may be returned.
std::optional<std::vector<ResourceView>> ResourcesOf(HMODULE module) {
  auto data = ombrix::kernel::ResourceDataOf(module);
  if (!data) return std::nullopt;
  std::vector<ResourceView> all;
  for (const auto& part : *data) {
    auto found = ombrix::resources::ReadDirectories(part);
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

// Lower is better; all languages other than neutral and U.S. English share rank 2.
int LanguageRank(WORD language) {
  if (language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) return 0;
  if (language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) return 1;
  return 2;
}

// The resource, or the error that says what is missing.
std::optional<ResourceView> Find(HMODULE module, const ResourceKey& type, const ResourceKey& name,
                                 std::optional<WORD> language, DWORD& error) {
  const auto resources = ResourcesOf(module);
  if (!resources) {
    error = ERROR_INVALID_HANDLE;
    return std::nullopt;
  }
  // Directories that ReadDirectories had to skip entirely end up here too.
  if (resources->empty()) {
    error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return std::nullopt;
  }
  const ResourceView* best = nullptr;
  bool typeFound = false, nameFound = false;
  for (const auto& resource : *resources) {
    if (!(resource.type == type)) continue;
    typeFound = true;
    if (!(resource.name == name)) continue;
    nameFound = true;
    if (language && resource.language != *language) continue;
    // The strict comparison keeps the first entry among equal ranks. With German, French and
    // neutral entries in that order, German (2) holds against French (2) and then gives way to
    // neutral (0).
    if (!best || LanguageRank(resource.language) < LanguageRank(best->language)) best = &resource;
  }
  if (best) return *best;
  // The flags tell how far the match got. The language error can only arise when a language was
  // asked for, because without one any entry of the right type and name becomes best.
  error = !typeFound ? ERROR_RESOURCE_TYPE_NOT_FOUND : !nameFound ? ERROR_RESOURCE_NAME_NOT_FOUND
                                                                  : ERROR_RESOURCE_LANG_NOT_FOUND;
  return std::nullopt;
}

HRSRC FindWith(HMODULE module, LPCWSTR type, LPCWSTR name, std::optional<WORD> language) {
  // Null has to be refused here, since KeyFromArgument would take it for the number 0.
  if (!type || !name) return FailWith<HRSRC>(ERROR_INVALID_PARAMETER, nullptr);
  DWORD error = 0;
  auto found = Find(module, KeyFromArgument(type), KeyFromArgument(name), language, error);
  if (!found) return FailWith<HRSRC>(error, nullptr);
  // The cast only fits the entry's address to the handle type; the entry itself stays read-only.
  return reinterpret_cast<HRSRC>(const_cast<ombrix::resources::DirectoryEntry*>(found->entry));
}

// The resource that a handle from FindResourceW stands for, checked against the module.
std::optional<ResourceView> Resolve(HMODULE module, HRSRC handle) {
  const auto resources = ResourcesOf(module);
  if (!resources || !handle) return FailWith<std::optional<ResourceView>>(ERROR_INVALID_HANDLE, std::nullopt);
  // Only addresses are compared, so a handle that belongs to another module, or to none, is
  // refused without being dereferenced.
  auto it = std::find_if(resources->begin(), resources->end(), [&](const ResourceView& resource) {
    return reinterpret_cast<const void*>(resource.entry) == reinterpret_cast<const void*>(handle);
  });
  if (it == resources->end()) return FailWith<std::optional<ResourceView>>(ERROR_RESOURCE_DATA_NOT_FOUND, std::nullopt);
  return *it;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindWith(module, type, name, std::nullopt); }

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  // Neutral means no filter rather than an exact match: a module with only U.S. English entries
  // still gives one. Any other language must match exactly, with no fallback.
  if (language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) return FindWith(module, type, name, std::nullopt);
  return FindWith(module, type, name, language);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  auto found = Resolve(module, resource);
  if (!found) return nullptr;
  return reinterpret_cast<HGLOBAL>(const_cast<BYTE*>(found->data.data()));
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  auto found = Resolve(module, resource);
  return found ? static_cast<DWORD>(found->data.size()) : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
  if (!buffer || bufferMax < 0) return FailWith<int>(ERROR_INVALID_PARAMETER, 0);
  // Done before the lookup so that a later failure leaves an empty string. With bufferMax 0 the
  // buffer is really a place for a pointer and is written only on success.
  if (bufferMax > 0) buffer[0] = u'\0';
  // Without this check the cast to WORD below would wrap: id 0x100000 would give block 1, the
  // block of id 0.
  if (id > 0xFFFF) return FailWith<int>(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
  DWORD error = 0;
  // Blocks hold sixteen ids and are numbered from 1, as DirectoryWriter::AddString stores them: id
  // 37 is in block 3, at index 5.
  const auto block = Find(instance, ResourceKey::Number(ombrix::resources::kRtString), ResourceKey::Number(static_cast<WORD>((id >> 4) + 1)),
                          std::nullopt, error);
  if (!block) return FailWith<int>(error, 0);
  // Sixteen counted strings; walk to the one asked for.
  std::span<const BYTE> data = block->data;
  std::size_t at = 0;
  WORD length = 0;
  // The loop needs no limit of its own: index reaches id & 15 after at most fifteen steps, and a
  // block that ends earlier fails a bounds check.
  for (UINT index = 0;; ++index) {
    if (at + 2 > data.size()) return FailWith<int>(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
    length = static_cast<WORD>(data[at] | (data[at + 1] << 8));
    // Checked before the index test, so the text of the string that ends the walk is known to lie
    // inside the block.
    if (at + 2 + std::size_t{length} * 2 > data.size()) return FailWith<int>(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
    if (index == (id & 15)) break;
    at += 2 + std::size_t{length} * 2;
  }
  const auto* text = reinterpret_cast<const WCHAR*>(data.data() + at + 2);
  // A block stores a missing string and an empty one alike, as length 0, so both count as not
  // found.
  if (length == 0) return FailWith<int>(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
  if (bufferMax == 0) {
    *reinterpret_cast<LPCWSTR*>(buffer) = text;
    return length;
  }
  // One unit is kept for the NUL: a string of 10 units with bufferMax 4 gives 3 units and the
  // answer 3. With bufferMax 1 only the NUL is written and the answer is 0.
  const int copied = std::min<int>(length, bufferMax - 1);
  std::copy_n(text, copied, buffer);
  buffer[copied] = u'\0';
  return copied;
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR parameter) {
  if (!type || !callback) return FailWith<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const auto resources = ResourcesOf(module);
  if (!resources) return FailWith<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  const ResourceKey wanted = KeyFromArgument(type);
  // Names are gathered before the first callback, in order of first appearance. A name present in
  // several languages is kept once, in the spelling met first.
  std::vector<ResourceKey> names;
  for (const auto& resource : *resources)
    if (resource.type == wanted && std::find(names.begin(), names.end(), resource.name) == names.end())
      names.push_back(resource.name);
  if (names.empty()) return FailWith<BOOL>(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
  for (auto& name : names) {
    // A text name points into the local list, so the callback must copy it if it needs it after
    // the enumeration.
    LPWSTR argument = name.IsNamed() ? name.name.data() : const_cast<LPWSTR>(MAKEINTRESOURCEW(name.id));
    if (!callback(module, type, argument, parameter)) break;
  }
  // A callback that stops the enumeration early does not make it a failure.
  return TRUE;
}

// The registry calls over the session's transactions: handle checks, access rights and the
// buffer conventions of the API; the rows themselves are the key store's.
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/base/winerror.h"
#include "platform/registry/key_handles.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_session.h"

namespace {

using ombrix::registry::KeyId;
using ombrix::registry::OpenKey;
using ombrix::registry::OpenKeys;
using ombrix::registry::RunInTransaction;
using ombrix::registry::SessionContext;
using ombrix::registry::SplitKeyPath;
using ombrix::registry::StoredValue;
using Kind = ombrix::registry::Transaction::Kind;

// These bits lie outside KEY_ALL_ACCESS, so GrantedAccess has to translate them into key rights
// before they mean anything to WithKey.
constexpr REGSAM kMaximumAllowed = 0x02000000;
constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kGenericExecute = 0x20000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericRead = 0x80000000;

// Reduces a request to the key rights that later calls are checked against. Generic read with
// generic write gives 0x00020019 | 0x00020006 = 0x0002001F. Bits outside KEY_ALL_ACCESS are
// dropped without an error, so KEY_READ | KEY_WOW64_64KEY becomes plain KEY_READ.
REGSAM GrantedAccess(REGSAM desired) {
  REGSAM granted = desired & KEY_ALL_ACCESS;
  if (desired & (kGenericAll | kMaximumAllowed)) granted |= KEY_ALL_ACCESS;
  if (desired & kGenericRead) granted |= KEY_READ;
  if (desired & kGenericWrite) granted |= KEY_WRITE;
  if (desired & kGenericExecute) granted |= KEY_EXECUTE;
  return granted;
}

// The predefined handles are recognised by value and never enter the handle table, so they need no
// opening and survive RegCloseKey.
std::optional<KeyId> HiveKey(HKEY handle) {
  if (handle == HKEY_CLASSES_ROOT) return ombrix::registry::kClassesRootKey;
  if (handle == HKEY_CURRENT_USER) return ombrix::registry::kCurrentUserKey;
  if (handle == HKEY_LOCAL_MACHINE) return ombrix::registry::kLocalMachineKey;
  return std::nullopt;
}

LONG Resolve(HKEY handle, SessionContext& context, OpenKey& key) {
  if (const std::optional<KeyId> hive = HiveKey(handle)) {
    key = {*hive, KEY_ALL_ACCESS, context.database};
    return ERROR_SUCCESS;
  }
  const std::optional<OpenKey> open = OpenKeys().Find(handle);
  // The generation is compared before the key is looked up, since a key id has meaning only in the
  // database it came from; in another file the same number could name a different key.
  if (!open || open->database != context.database) return ERROR_INVALID_HANDLE;
  if (!context.store.Exists(open->key)) return ERROR_KEY_DELETED;
  key = *open;
  return ERROR_SUCCESS;
}

// Runs work on the key behind handle, once the handle is known good and holds the rights.
template <typename Work>
LONG WithKey(Kind kind, HKEY handle, REGSAM needed, Work work) {
  // The handle is resolved in the same transaction that runs work, so the key found here is the
  // one work acts on. Work is skipped when the handle or its rights fail.
  return RunInTransaction(kind, [&](SessionContext& context) {
    OpenKey key;
    if (const LONG resolved = Resolve(handle, context, key); resolved != ERROR_SUCCESS) return resolved;
    // All the needed rights must be present, not just one of them; needed 0 asks for none.
    if ((key.access & needed) != needed) return ERROR_ACCESS_DENIED;
    return work(context, key.key);
  });
}

std::u16string_view NameOf(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// The value's bytes into a caller's buffer: size only without a buffer, ERROR_MORE_DATA and
// the needed size for a short one.
LONG CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size) {
  // With neither buffer nor size the call only asks whether the value exists, and that succeeds.
  if (!size) return buffer ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const auto needed = static_cast<DWORD>(data.size());
  if (buffer && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (buffer && needed) std::memcpy(buffer, data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

// A name with its terminator into a caller's buffer; *chars is left alone when it is short.
LONG CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD chars) {
  // The comparison includes equality to leave room for the terminator: a name of 5 characters
  // needs *chars of at least 6, and 5 is what comes back.
  if (*chars <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
  buffer[name.size()] = u'\0';
  *chars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Key classes are not kept, so callers get an empty one. Without lpcchClass the buffer's size is
// unknown and it is left untouched.
void ClearClass(LPWSTR lpClass, LPDWORD lpcchClass) {
  if (!lpcchClass) return;
  if (lpClass && *lpcchClass > 0) lpClass[0] = u'\0';
  *lpcchClass = 0;
}

// Splits the 64-bit time into its halves: 0x01D0000000000001 gives low 0x00000001 and high
// 0x01D00000.
FILETIME ToFileTime(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFF), static_cast<DWORD>(bits >> 32)};
}

// Shared by create and open. The path is checked before a transaction starts, and a malformed one
// is a bad parameter when creating but a missing key when opening.
LSTATUS OpenHandle(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, bool create, PHKEY phkResult,
                   LPDWORD lpdwDisposition) {
  const auto path = SplitKeyPath(NameOf(lpSubKey));
  if (!path) return create ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
  OpenKey opened{0, GrantedAccess(samDesired), 0};
  bool created = false;
  const LONG result = WithKey(create ? Kind::Write : Kind::Read, hKey, 0, [&](SessionContext& context, KeyId key) {
    // Ties the new handle to the database in use now; Resolve refuses it once the generation
    // changes.
    opened.database = context.database;
    if (create) {
      opened.key = context.store.Create(key, *path, created);
      return ERROR_SUCCESS;
    }
    const std::optional<KeyId> found = context.store.Find(key, *path);
    if (!found) return ERROR_FILE_NOT_FOUND;
    opened.key = *found;
    return ERROR_SUCCESS;
  });
  // The handle is issued only after the transaction has reported success, so a failure leaves no
  // entry in the table and *phkResult stays null as the callers set it.
  if (result != ERROR_SUCCESS) return result;
  *phkResult = OpenKeys().Add(opened);
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD dwOptions, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
  // Creating needs a path, though it may be empty; RegOpenKeyExW takes a null one as hKey's own
  // key.
  if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (dwOptions & REG_OPTION_VOLATILE) return ERROR_NOT_SUPPORTED;
  return OpenHandle(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  return OpenHandle(hKey, lpSubKey, samDesired, false, phkResult, nullptr);
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (HiveKey(hKey)) return ERROR_SUCCESS;
  return OpenKeys().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // A null pointer is accepted only with a zero size, and then stores an empty value.
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  const std::span<const BYTE> data(lpData, lpData ? cbData : 0);
  return WithKey(Kind::Write, hKey, KEY_SET_VALUE, [&](SessionContext& context, KeyId key) {
    context.store.SetValue(key, NameOf(lpValueName), dwType, data);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return WithKey(Kind::Read, hKey, KEY_QUERY_VALUE, [&](SessionContext& context, KeyId key) {
    const std::optional<StoredValue> value = context.store.Value(key, NameOf(lpValueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    // Set before the copy, so that a caller whose buffer is too short still learns the type. For a
    // 4-byte value and a 2-byte buffer, CopyData answers ERROR_MORE_DATA with 4 in *lpcbData.
    if (lpType) *lpType = value->type;
    return CopyData(value->data, lpData, lpcbData);
  });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return WithKey(Kind::Write, hKey, KEY_SET_VALUE, [&](SessionContext& context, KeyId key) {
    return context.store.DeleteValue(key, NameOf(lpValueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  const auto path = SplitKeyPath(lpSubKey);
  if (!path) return ERROR_FILE_NOT_FOUND;
  return WithKey(Kind::Write, hKey, 0, [&](SessionContext& context, KeyId key) {
    // An empty lpSubKey has no components, so Find returns the key behind hKey and that key
    // becomes the target.
    const std::optional<KeyId> target = context.store.Find(key, *path);
    if (!target) return ERROR_FILE_NOT_FOUND;
    // Hives are refused even when empty, because HiveKey maps the predefined handles to their
    // fixed ids and those rows must remain.
    if (context.store.IsHive(*target) || context.store.HasSubkeys(*target)) return ERROR_ACCESS_DENIED;
    context.store.DeleteKey(*target);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  const auto path = SplitKeyPath(NameOf(lpSubKey));
  if (!path) return ERROR_FILE_NOT_FOUND;
  return WithKey(Kind::Write, hKey, 0, [&](SessionContext& context, KeyId key) {
    // The pointer itself is tested because NameOf makes null and "" the same empty path. Null
    // empties the key and keeps it, while "" goes on to delete the key itself.
    if (!lpSubKey) {
      context.store.Empty(key);
      return ERROR_SUCCESS;
    }
    const std::optional<KeyId> target = context.store.Find(key, *path);
    if (!target) return ERROR_FILE_NOT_FOUND;
    if (context.store.IsHive(*target)) return ERROR_ACCESS_DENIED;
    context.store.DeleteKey(*target);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
  return WithKey(Kind::Read, hKey, KEY_ENUMERATE_SUB_KEYS, [&](SessionContext& context, KeyId key) {
    const auto subkey = context.store.SubkeyAt(key, dwIndex);
    if (!subkey) return ERROR_NO_MORE_ITEMS;
    // The name goes first: if it does not fit, the class and time outputs are left unwritten.
    if (const LONG copied = CopyName(subkey->name, lpName, lpcchName); copied != ERROR_SUCCESS) return copied;
    ClearClass(lpClass, lpcchClass);
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(subkey->written);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return WithKey(Kind::Read, hKey, KEY_QUERY_VALUE, [&](SessionContext& context, KeyId key) {
    const std::optional<StoredValue> value = context.store.ValueAt(key, dwIndex);
    if (!value) return ERROR_NO_MORE_ITEMS;
    // On success this replaces the buffer size in *lpcchValueName with the name's length. If the
    // data then proves too long, the caller must restore that size before trying again, or the
    // name no longer fits.
    if (const LONG copied = CopyName(value->name, lpValueName, lpcchValueName); copied != ERROR_SUCCESS) return copied;
    if (lpType) *lpType = value->type;
    return CopyData(value->data, lpData, lpcbData);
  });
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
  if (lpReserved) return ERROR_INVALID_PARAMETER;
  return WithKey(Kind::Read, hKey, KEY_QUERY_VALUE, [&](SessionContext& context, KeyId key) {
    const auto summary = context.store.Summary(key);
    ClearClass(lpClass, lpcchClass);
    // Each output is optional; a null pointer skips it.
    const auto put = [](LPDWORD out, DWORD value) {
      if (out) *out = value;
    };
    put(lpcSubKeys, summary.subkeys);
    // The longest lengths leave out the terminator, so a reported 5 calls for a buffer of 6
    // characters in RegEnumKeyExW.
    put(lpcbMaxSubKeyLen, summary.longestSubkeyName);
    put(lpcbMaxClassLen, 0);
    put(lpcValues, summary.values);
    put(lpcbMaxValueNameLen, summary.longestValueName);
    put(lpcbMaxValueLen, summary.largestValue);
    put(lpcbSecurityDescriptor, 0);
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(summary.written);
    return ERROR_SUCCESS;
  });
}

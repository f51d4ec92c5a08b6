/*
 * Applies a parsed registration script to the registry, or removes what it names, inside one
 * RegistryBatch. RunRegistrarScript parses first, opens the batch, lets an Applier walk the tree
 * of hives and keys, and commits last. A refused step throws ScriptFailure through the recursion,
 * so Commit is not reached and the caller gets an HRESULT with a message. The lines that describe
 * each change are collected during the walk and reach the observer only after the commit has
 * succeeded; failures are reported at once.
 */
#include "platform/com/registrar.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/resource.h"
#include "platform/base/text_conversion.h"
#include "platform/com/registrar_log.h"
#include "platform/com/registrar_script.h"
#include "platform/registry/case_fold.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_key_path.h"
#include "platform/registry/registry_session.h"

namespace ombrix::com {
namespace {

// Carries a failure out of the recursive walk to RunRegistrarScript, which turns it into the
// returned HRESULT and message.
struct ScriptFailure {
  HRESULT result;
  std::string message;
};

// Owns one key handle and closes it on leaving the scope, also when a ScriptFailure unwinds
// through Register or Unregister.
class OpenedKey {
 public:
  OpenedKey() = default;
  ~OpenedKey() {
    if (m_key) RegCloseKey(m_key);
  }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  HKEY get() const { return m_key; }
  // For the out parameter of an open or create call. Use it on an empty object: a handle already
  // held would be overwritten without being closed.
  HKEY* put() { return &m_key; }

 private:
  HKEY m_key = nullptr;
};

// Walks one script in one mode. It holds only a view of the replacements, so the caller's array
// must outlive it.
class Applier {
 public:
  Applier(RegistrarMode mode, std::span<const RegistrarReplacement> replacements)
      : m_mode(mode), m_replacements(replacements) {}

  void Run(const RegistrarScript& script) {
    for (const RegistrarHive& hive : script.hives) {
      const std::u16string root(registry::HiveName(hive.hive));
      for (const RegistrarKey& key : hive.keys) {
        if (m_mode == RegistrarMode::Register)
          Register(hive.hive, root, key);
        else
          Unregister(hive.hive, root, key);
      }
    }
  }

  const std::vector<std::string>& report() const { return m_report; }

 private:
  // Resolves replacements in one pass from left to right. An inserted value is not scanned again,
  // so a '%' inside it stays as it is. In "a%%b" the name between the two signs is empty, which
  // gives "a%b".
  std::u16string Expand(const std::u16string& text, int line) const {
    std::u16string expanded;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] != u'%') {
        expanded += text[at];
        continue;
      }
      const std::size_t end = text.find(u'%', at + 1);
      if (end == std::u16string::npos) Fail(DISP_E_EXCEPTION, line, "a '%' without its closing '%'");
      const std::u16string name = text.substr(at + 1, end - at - 1);
      if (name.empty()) {
        expanded += u'%';
      } else {
        const RegistrarReplacement* replacement = Find(name);
        if (!replacement) Fail(DISP_E_EXCEPTION, line, "no value is given for %" + WideToUtf8(name) + "%");
        expanded += replacement->value;
      }
      // Stands on the closing '%'; the loop's own increment then steps past it.
      at = end;
    }
    return expanded;
  }

  // The first match wins when the caller gives the same name twice.
  const RegistrarReplacement* Find(const std::u16string& name) const {
    const std::u16string folded = registry::FoldCase(name);
    for (const RegistrarReplacement& replacement : m_replacements)
      if (registry::FoldCase(replacement.name) == folded) return &replacement;
    return nullptr;
  }

  [[noreturn]] static void Fail(HRESULT result, int line, const std::string& message) {
    throw ScriptFailure{result, "line " + std::to_string(line) + ": " + message};
  }

  // Treats every code but ERROR_SUCCESS as fatal, so callers for whom a missing key or value is
  // acceptable must sort out ERROR_FILE_NOT_FOUND beforehand.
  static void Check(LONG code, int line, const std::string& what) {
    if (code != ERROR_SUCCESS)
      Fail(HRESULT_FROM_WIN32(code), line, "cannot " + what + " (registry error " + std::to_string(code) + ")");
  }

  // Gives the registry type and raw bytes of a value. Numbers and bytes are parsed after expansion
  // because the script parser could not check text that still held a '%'.
  std::pair<DWORD, std::vector<BYTE>> Data(const RegistrarValue& value, int line) const {
    const std::u16string text = Expand(value.text, line);
    switch (value.kind) {
      case RegistrarValue::Kind::Number: {
        const std::optional<DWORD> number = RegistrarNumber(text);
        if (!number) Fail(DISP_E_EXCEPTION, line, "'" + WideToUtf8(text) + "' is no 32-bit number");
        std::vector<BYTE> bytes(sizeof(DWORD));
        std::memcpy(bytes.data(), &*number, sizeof(DWORD));
        return {REG_DWORD, bytes};
      }
      case RegistrarValue::Kind::Binary: {
        const auto bytes = RegistrarBytes(text);
        if (!bytes) Fail(DISP_E_EXCEPTION, line, "'" + WideToUtf8(text) + "' is no hexadecimal bytes");
        return {REG_BINARY, *bytes};
      }
      // Strings leave the switch and are encoded below.
      case RegistrarValue::Kind::String:
        break;
    }
    // UTF-16LE with the terminator, as the registry keeps strings.
    std::vector<BYTE> bytes;
    bytes.reserve((text.size() + 1) * sizeof(char16_t));
    for (const char16_t unit : text) {
      bytes.push_back(static_cast<BYTE>(unit & 0xFF));
      bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    // The two zero bytes are the terminator and count in the size: "Ab" becomes 41 00 62 00 00 00,
    // six bytes.
    bytes.insert(bytes.end(), {0, 0});
    return {REG_SZ, bytes};
  }

  // An empty name addresses the key's default value; "@" stands for it in messages and reports
  // only.
  void SetValue(HKEY key, const std::u16string& path, const std::u16string& name, const RegistrarValue& value,
                int line) {
    const std::u16string expandedName = Expand(name, line);
    const auto [type, bytes] = Data(value, line);
    const std::string shown = WideToUtf8(path) + " " + (expandedName.empty() ? "@" : WideToUtf8(expandedName));
    Check(RegSetValueExW(key, expandedName.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), line,
          "set " + shown);
    // Shows the expanded text rather than the stored bytes, so a number appears in the notation
    // the script used.
    m_report.push_back("+ " + shown + " = " + WideToUtf8(Expand(value.text, line)));
  }

  // Writes a key before its contents, since values and subkeys are set through its open handle.
  // Without ForceRemove an existing key is simply opened, and values that the script does not name
  // survive.
  void Register(HKEY parent, const std::u16string& parentPath, const RegistrarKey& key) {
    const std::u16string name = Expand(key.name, key.line);
    const std::u16string path = parentPath + u'\\' + name;
    if (key.forceRemove) {
      const LONG removed = RegDeleteTreeW(parent, name.c_str());
      // On a first registration there is nothing to remove, so a missing key is no failure.
      if (removed != ERROR_FILE_NOT_FOUND) Check(removed, key.line, "remove " + WideToUtf8(path));
    }
    OpenedKey opened;
    Check(RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          opened.put(), nullptr),
          key.line, "create " + WideToUtf8(path));
    m_report.push_back("+ [" + WideToUtf8(path) + "]");
    if (key.defaultValue) SetValue(opened.get(), path, u"", *key.defaultValue, key.line);
    for (const RegistrarNamedValue& value : key.values) SetValue(opened.get(), path, value.name, value.value, value.line);
    // The handle stays open during the recursion because each subkey is created relative to it.
    for (const RegistrarKey& subkey : key.subkeys) Register(opened.get(), path, subkey);
  }

  // Removes a key with its whole tree, in which case its entries need no visit. A NoRemove key is
  // opened instead and only its listed subkeys and named values are treated; its default value
  // stays. The ForceRemove flag plays no part here.
  void Unregister(HKEY parent, const std::u16string& parentPath, const RegistrarKey& key) {
    const std::u16string name = Expand(key.name, key.line);
    const std::string path = WideToUtf8(parentPath + u'\\' + name);
    if (!key.noRemove) {
      RemoveTree(parent, name, key.line, path);
      return;
    }
    OpenedKey opened;
    const LONG found = RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, opened.put());
    // When the key itself is absent, nothing the script names below it can exist either.
    if (found == ERROR_FILE_NOT_FOUND) return;
    Check(found, key.line, "open " + path);
    for (const RegistrarKey& subkey : key.subkeys) Unregister(opened.get(), parentPath + u'\\' + name, subkey);
    for (const RegistrarNamedValue& value : key.values)
      RemoveValue(opened.get(), Expand(value.name, value.line), value.line, path);
  }

  // A tree that is already gone counts as removed but gets no report line, so unregistering twice
  // succeeds.
  void RemoveTree(HKEY parent, const std::u16string& name, int line, const std::string& path) {
    const LONG removed = RegDeleteTreeW(parent, name.c_str());
    if (removed == ERROR_FILE_NOT_FOUND) return;
    Check(removed, line, "remove " + path);
    m_report.push_back("- [" + path + "]");
  }

  // Like RemoveTree, passes over a value that is not there.
  void RemoveValue(HKEY key, const std::u16string& name, int line, const std::string& path) {
    const LONG removed = RegDeleteValueW(key, name.c_str());
    if (removed == ERROR_FILE_NOT_FOUND) return;
    Check(removed, line, "remove " + path + " " + (name.empty() ? "@" : WideToUtf8(name)));
    m_report.push_back("- " + path + " " + (name.empty() ? "@" : WideToUtf8(name)));
  }

  RegistrarMode m_mode;
  std::span<const RegistrarReplacement> m_replacements;
  // Filled in the order of the changes and read only after the commit, so no line claims a change
  // that was dropped.
  std::vector<std::string> m_report;
};

// Reports the failure, fills error if the caller wants it, and hands result back so that a caller
// can return the call directly.
HRESULT Refuse(HRESULT result, const std::string& message, std::string* error) {
  ReportRegistration("error: " + message);
  if (error) *error = message;
  return result;
}

}  // namespace

HRESULT RunRegistrarScript(std::u16string_view script, RegistrarMode mode,
                           std::span<const RegistrarReplacement> replacements, std::string* error) {
  const auto parsed = ParseRegistrarScript(script);
  if (const auto* syntax = std::get_if<RegistrarSyntaxError>(&parsed))
    return Refuse(DISP_E_EXCEPTION, "line " + std::to_string(syntax->line) + ": " + syntax->message, error);

  // Opened after parsing, so a script with a syntax error never starts a batch, and before the
  // Applier makes its first registry call.
  registry::RegistryBatch batch;
  if (batch.status() != ERROR_SUCCESS)
    return Refuse(HRESULT_FROM_WIN32(batch.status()),
                  "the registry cannot be written (registry error " + std::to_string(batch.status()) + ")", error);
  Applier applier(mode, replacements);
  try {
    applier.Run(std::get<RegistrarScript>(parsed));
  } catch (const ScriptFailure& failure) {
    // Leaves without Commit, which is what keeps the steps already made from taking effect.
    return Refuse(failure.result, failure.message, error);
  }
  if (const LONG committed = batch.Commit(); committed != ERROR_SUCCESS)
    return Refuse(HRESULT_FROM_WIN32(committed),
                  "the registry cannot be written (registry error " + std::to_string(committed) + ")", error);
  for (const std::string& line : applier.report()) ReportRegistration(line);
  return S_OK;
}

HRESULT UpdateRegistryFromResource(HMODULE module, UINT resourceId, RegistrarMode mode,
                                   std::span<const RegistrarReplacement> replacements) {
  // The chain below passes null along: a resource that is not found is neither loaded nor locked,
  // and one test of data covers all three steps.
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(resourceId)), u"REGISTRY");
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    const std::string message = "no REGISTRY resource " + std::to_string(resourceId) + " in the module";
    return Refuse(HRESULT_FROM_WIN32(static_cast<LONG>(GetLastError())), message, nullptr);
  }
  // The length comes from the resource itself, as the text need not end in a zero.
  const std::string_view text(static_cast<const char*>(data), SizeofResource(module, found));
  // No error string is passed, so the message of a failing script goes to the observer alone.
  return RunRegistrarScript(Utf8ToWide(text), mode, replacements);
}

}  // namespace ombrix::com

/*
 * Records component categories, and the categories that classes implement or require, as keys
 * under HKEY_CLASSES_ROOT. The manager's methods pass lambdas of registry steps to
 * InOneTransaction, which commits only if every step succeeded. UpdateClassCategories drives the
 * manager through CoCreateInstance, whose built-in table leads back to
 * GetComponentCategoriesFactory here, so the calling thread needs an apartment. Created and
 * removed keys are also reported to the registrar log.
 */
#include "platform/com/component_categories.h"

#include <cstdio>
#include <string>

#include "platform/base/text_conversion.h"
#include "platform/com/activation.h"
#include "platform/com/class_factory.h"
#include "platform/com/platform_module.h"
#include "platform/com/registrar_log.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_session.h"

namespace ombrix::com {
namespace {

constexpr const char16_t* kImplemented = u"Implemented Categories";
constexpr const char16_t* kRequired = u"Required Categories";

std::u16string ClassKey(REFCLSID clsid) { return u"CLSID\\" + GuidToString(clsid); }

HRESULT Result(LONG code) { return code == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(code); }

struct KeyCloser {
  HKEY key = nullptr;
  ~KeyCloser() {
    if (key) RegCloseKey(key);
  }
};

// Runs steps as one transaction: all or nothing.
template <typename Steps>
HRESULT InOneTransaction(Steps steps) {
  // Both early returns leave without Commit, so the batch must outlive the steps. Steps must
  // answer a LONG error code, not an HRESULT; Result converts it at the end.
  registry::RegistryBatch batch;
  if (batch.status() != ERROR_SUCCESS) return Result(batch.status());
  if (const LONG done = steps(); done != ERROR_SUCCESS) return Result(done);
  return Result(batch.Commit());
}

// The key's existence is the whole record, so no value is set. RegCreateKeyExW also succeeds on an
// existing key, which makes repeated registration harmless.
LONG CreateEmptyKey(const std::u16string& path) {
  KeyCloser key;
  const LONG created =
      RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key.key, nullptr);
  if (created == ERROR_SUCCESS) ReportRegistration("+ [HKEY_CLASSES_ROOT\\" + WideToUtf8(path) + "]");
  return created;
}

// A key that is already gone counts as removed but is not reported, so unregistering twice
// succeeds. The whole subtree goes with the key.
LONG RemoveKey(const std::u16string& path) {
  const LONG removed = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
  if (removed == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (removed == ERROR_SUCCESS) ReportRegistration("- [HKEY_CLASSES_ROOT\\" + WideToUtf8(path) + "]");
  return removed;
}

// Creates one key per category, as in CLSID\{class}\Implemented Categories\{category}; kind
// supplies the middle name. A null array is accepted when count is 0, and the transaction then has
// no steps.
HRESULT RegisterClassCategories(REFCLSID clsid, const char16_t* kind, ULONG count, const CATID* categories) {
  if (count && !categories) return E_POINTER;
  return InOneTransaction([&] {
    for (ULONG i = 0; i < count; ++i) {
      if (const LONG created = CreateEmptyKey(ClassKey(clsid) + u'\\' + kind + u'\\' + GuidToString(categories[i]));
          created != ERROR_SUCCESS)
        return created;
    }
    return ERROR_SUCCESS;
  });
}

// Mirrors RegisterClassCategories but deletes only the category keys; the parent key named by kind
// stays, even when empty, until RemoveIfEmpty deals with it.
HRESULT UnregisterClassCategories(REFCLSID clsid, const char16_t* kind, ULONG count, const CATID* categories) {
  if (count && !categories) return E_POINTER;
  return InOneTransaction([&] {
    for (ULONG i = 0; i < count; ++i) {
      if (const LONG removed = RemoveKey(ClassKey(clsid) + u'\\' + kind + u'\\' + GuidToString(categories[i]));
          removed != ERROR_SUCCESS)
        return removed;
    }
    return ERROR_SUCCESS;
  });
}

// Removes the class's category key of that kind when it holds neither subkeys nor values.
LONG RemoveIfEmpty(REFCLSID clsid, const char16_t* kind) {
  const std::u16string path = ClassKey(clsid) + u'\\' + kind;
  KeyCloser key;
  const LONG opened = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key.key);
  // Without the key there is nothing to tidy, as for a class that never had categories of this
  // kind.
  if (opened == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (opened != ERROR_SUCCESS) return opened;
  DWORD subkeys = 0, values = 0;
  if (const LONG info = RegQueryInfoKeyW(key.key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                         nullptr, nullptr, nullptr, nullptr);
      info != ERROR_SUCCESS)
    return info;
  // Anything left under the key, such as a category registered by someone else, keeps it in place.
  return subkeys == 0 && values == 0 ? RemoveKey(path) : ERROR_SUCCESS;
}

// Gives the locale as hexadecimal without prefix or leading zeros, so 0x0409 becomes 409. A 32-bit
// value needs at most 8 digits, which fits the buffer with its NUL.
std::u16string LocaleName(LCID lcid) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(lcid));
  return Utf8ToWide(text);
}

// The class behind CLSID_StdComponentCategoriesMgr. It holds no state of its own: its methods work
// directly on the registry, and the implemented and required variants differ only in the key name
// they pass on.
class ComponentCategoriesManager : public ComObjectRoot<FreeThreaded>, public ICatRegister {
 public:
  using Interfaces = InterfaceList<ICatRegister>;
  static constexpr bool kAggregatable = false;

  HRESULT RegisterCategories(ULONG count, CATEGORYINFO infos[]) override {
    if (count && !infos) return E_POINTER;
    return InOneTransaction([&] {
      for (ULONG i = 0; i < count; ++i) {
        const std::u16string path = u"Component Categories\\" + GuidToString(infos[i].catid);
        KeyCloser key;
        if (const LONG created = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key.key, nullptr);
            created != ERROR_SUCCESS)
          return created;
        // The view is bounded by the array, so a description that fills it without a NUL is still
        // read within bounds: find then answers npos and substr keeps all of it.
        const std::u16string_view text(infos[i].szDescription, std::size(infos[i].szDescription));
        const std::u16string description(text.substr(0, text.find(u'\0')));
        // The value is named after the locale, so a category can carry one description per
        // language. The size is in bytes and includes the NUL: 8 characters give (8 + 1) * 2 = 18.
        const LONG set = RegSetValueExW(key.key, LocaleName(infos[i].lcid).c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(description.c_str()),
                                        static_cast<DWORD>((description.size() + 1) * sizeof(WCHAR)));
        if (set != ERROR_SUCCESS) return set;
        ReportRegistration("+ [HKEY_CLASSES_ROOT\\" + WideToUtf8(path) + "]");
      }
      return ERROR_SUCCESS;
    });
  }

  HRESULT UnRegisterCategories(ULONG count, CATID categories[]) override {
    if (count && !categories) return E_POINTER;
    return InOneTransaction([&] {
      for (ULONG i = 0; i < count; ++i) {
        // Deletes the category itself with its descriptions in all locales; the entries under
        // classes that refer to it are not touched.
        if (const LONG removed = RemoveKey(u"Component Categories\\" + GuidToString(categories[i]));
            removed != ERROR_SUCCESS)
          return removed;
      }
      return ERROR_SUCCESS;
    });
  }

  HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID categories[]) override {
    return RegisterClassCategories(clsid, kImplemented, count, categories);
  }
  HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID categories[]) override {
    return UnregisterClassCategories(clsid, kImplemented, count, categories);
  }
  HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID categories[]) override {
    return RegisterClassCategories(clsid, kRequired, count, categories);
  }
  HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID categories[]) override {
    return UnregisterClassCategories(clsid, kRequired, count, categories);
  }
};

}  // namespace

// Reached through the built-in class table in activation; the factory and its objects are created
// on the platform's own module.
HRESULT GetComponentCategoriesFactory(REFIID iid, void** object) {
  return ClassFactory<ComponentCategoriesManager>::Create(PlatformModule(), iid, object);
}

HRESULT UpdateClassCategories(REFCLSID clsid, std::span<const CATID> implemented, std::span<const CATID> required,
                              bool registering) {
  ComPtr<ICatRegister> manager;
  // If the manager cannot be created, the categories are skipped and the caller still gets S_OK,
  // so category bookkeeping does not make a registration fail.
  if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(manager.ReleaseAndGetAddressOf()))))
    return S_OK;
  // The manager takes arrays it does not change, through pointers that are not const.
  auto* implementedIds = const_cast<CATID*>(implemented.data());
  auto* requiredIds = const_cast<CATID*>(required.data());
  const auto implementedCount = static_cast<ULONG>(implemented.size());
  const auto requiredCount = static_cast<ULONG>(required.size());
  if (registering) {
    // Each manager call runs its own InOneTransaction, so implemented and required categories are
    // not written as one unit. The required ones are not attempted when the first call fails.
    if (const HRESULT done = manager->RegisterClassImplCategories(clsid, implementedCount, implementedIds); FAILED(done))
      return done;
    return manager->RegisterClassReqCategories(clsid, requiredCount, requiredIds);
  }
  if (const HRESULT done = manager->UnRegisterClassImplCategories(clsid, implementedCount, implementedIds);
      FAILED(done))
    return done;
  if (const HRESULT done = manager->UnRegisterClassReqCategories(clsid, requiredCount, requiredIds); FAILED(done))
    return done;
  // Must follow both removals, since a kind's key is deleted only once its category subkeys are
  // gone. The two checks share one transaction.
  return InOneTransaction([&] {
    if (const LONG removed = RemoveIfEmpty(clsid, kImplemented); removed != ERROR_SUCCESS) return removed;
    return RemoveIfEmpty(clsid, kRequired);
  });
}

}  // namespace ombrix::com

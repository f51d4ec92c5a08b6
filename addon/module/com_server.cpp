/*
 * Serves the module's COM classes from one constant table and writes or removes their registry
 * entries. The class table and the registration table run in parallel: registration and removal
 * walk both with one index, handing each class's registry script and categories to the registrar.
 * The type library follows once the classes are done. Registration stops at the first failure,
 * while removal carries on regardless.
 */
#include "addon/module/com_server.h"

#include <array>
#include <string>
#include <vector>

#include "addon/browser/atl_quorin_panel_info.h"
#include "addon/browser/bho_ie_instance.h"
#include "addon/console/script_logger.h"
#include "addon/module/com_module.h"
#include "addon/module/module_helpers.h"
#include "addon/module/module_ids.h"
#include "addon/module/type_library.h"
#include "platform/base/module.h"
#include "platform/com/component_categories.h"
#include "platform/com/registrar.h"
#include "platform/com/typelib_registration.h"
#include "addon/res/registration_ids.h"

namespace {

using ombrix::com::RegistrarMode;
using ombrix::com::RegistrarReplacement;

// The debugger's class has no factory: nothing outside the module can create it.
constexpr ombrix::com::ClassEntry kClasses[] = {
    ombrix::com::MakeClassEntry<CATLQuorinPanelInfo>(CLSID_ATLQuorinPanelInfo),
    ombrix::com::MakeClassEntry<CBHOIEInstance>(CLSID_BHOIEInstance),
    ombrix::com::MakeClassEntry<CScriptLogger>(CLSID_ScriptLogger),
};

constexpr CATID kBandCategories[] = {CATID_CommBand};

// What registration writes for each class of the table, in the same order.
struct ClassRegistration {
  // Resource id of the registry script; the same script serves registering and unregistering.
  UINT script;
  std::span<const CATID> implementedCategories;
};
constexpr ClassRegistration kRegistrations[] = {
    {IDR_ATLQUORINPANELINFO, kBandCategories},
    {IDR_BHOIEINSTANCE, {}},
    {IDR_SCRIPTLOGGER, {}},
};
// Compares only the counts. A new class needs its row at the same index in both tables, or its
// script would be paired with another class's CLSID.
static_assert(std::size(kRegistrations) == std::size(kClasses));

// length counts the characters without the NUL, so the string drops the unused rest of the buffer;
// a failed call returns 0 and gives an empty path.
std::u16string ModulePath() {
  std::vector<WCHAR> path(4096);
  const DWORD length = GetModuleFileNameW(GetAddonModule(), path.data(), static_cast<DWORD>(path.size()));
  return std::u16string(path.data(), length);
}

std::vector<RegistrarReplacement> Replacements() {
  const std::u16string path = ModulePath();
  // Both placeholders of the scripts receive the same path text.
  return {{u"Module", path}, {u"Module_Raw", path}};
}

}  // namespace

std::span<const ombrix::com::ClassEntry> ServerClasses() { return kClasses; }

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return ombrix::com::GetClassObjectFromTable(ServerClasses(), g_comModule, clsid, iid, object);
}

extern "C" HRESULT DllRegisterServer() {
  const std::vector<RegistrarReplacement> replacements = Replacements();
  for (std::size_t index = 0; index < std::size(kClasses); ++index) {
    const HRESULT written = ombrix::com::UpdateRegistryFromResource(GetAddonModule(), kRegistrations[index].script,
                                                                    RegistrarMode::Register, replacements);
    // A failure returns at once; classes written in earlier rounds stay registered.
    if (FAILED(written)) return written;
    const HRESULT categories = ombrix::com::UpdateClassCategories(
        *kClasses[index].clsid, kRegistrations[index].implementedCategories, {}, true);
    if (FAILED(categories)) return categories;
  }
  ombrix::com::ComPtr<ITypeLib> library;
  if (const HRESULT loaded = g_typeLibrary.Get(&library); FAILED(loaded)) return loaded;
  return RegisterTypeLib(library.Get(), ModulePath().c_str(), nullptr);
}

extern "C" HRESULT DllUnregisterServer() {
  const std::vector<RegistrarReplacement> replacements = Replacements();
  for (std::size_t index = 0; index < std::size(kClasses); ++index) {
    // The reverse of registration: the categories go first, then the script's entries. Results are
    // ignored, so one missing entry does not keep the rest from being removed.
    ombrix::com::UpdateClassCategories(*kClasses[index].clsid, kRegistrations[index].implementedCategories, {},
                                       false);
    ombrix::com::UpdateRegistryFromResource(GetAddonModule(), kRegistrations[index].script, RegistrarMode::Unregister,
                                            replacements);
  }
  ombrix::com::ComPtr<ITypeLib> library;
  if (SUCCEEDED(g_typeLibrary.Get(&library))) {
    TLIBATTR* attributes = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&attributes))) {
      // The attributes belong to the library and must be read before ReleaseTLibAttr gives them
      // back; they name the exact version, locale and system kind to remove.
      UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                        attributes->syskind);
      library->ReleaseTLibAttr(attributes);
    }
  }
  return S_OK;
}

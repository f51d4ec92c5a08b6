// The component category manager (ICatRegister, class CLSID_StdComponentCategoriesMgr, which
// the platform serves itself): categories under HKEY_CLASSES_ROOT\Component Categories, and
// a class's implemented and required categories as the empty keys
// CLSID\{class}\Implemented Categories\{category} and ...\Required Categories\{category}.
// Each call is one transaction.
#pragma once

#include <span>

#include "platform/com/unknown.h"

using CATID = GUID;
using REFCATID = const GUID&;

struct CATEGORYINFO {
  CATID catid;
  LCID lcid;
  OLECHAR szDescription[128];
};

struct ICatRegister : public IUnknown {
  virtual HRESULT RegisterCategories(ULONG cCategories, CATEGORYINFO rgCategoryInfo[]) = 0;
  virtual HRESULT UnRegisterCategories(ULONG cCategories, CATID rgcatid[]) = 0;
  virtual HRESULT RegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
  virtual HRESULT UnRegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
  virtual HRESULT RegisterClassReqCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
  virtual HRESULT UnRegisterClassReqCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
};
OMBRIX_INTERFACE_ID(ICatRegister, "{0002E012-0000-0000-C000-000000000046}");

inline constexpr CLSID CLSID_StdComponentCategoriesMgr = ombrix::com::MakeGuid("{0002E005-0000-0000-C000-000000000046}");
// The horizontal Explorer bar (communication band) category.
inline constexpr CATID CATID_CommBand = ombrix::com::MakeGuid("{00021494-0000-0000-C000-000000000046}");
inline constexpr CATID CATID_InfoBand = ombrix::com::MakeGuid("{00021493-0000-0000-C000-000000000046}");

namespace ombrix::com {

// The factory of the platform's category manager, for activation.
HRESULT GetComponentCategoriesFactory(REFIID iid, void** object);

// What a server's registration does with a class's categories: through the category manager,
// register them, or unregister them and then remove the class's "Implemented Categories" and
// "Required Categories" keys when nothing is left in them. When the manager cannot be
// created the categories are skipped and S_OK answered.
HRESULT UpdateClassCategories(REFCLSID clsid, std::span<const CATID> implemented, std::span<const CATID> required,
                              bool registering);

}  // namespace ombrix::com

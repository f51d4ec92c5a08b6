/*
 * Checks type libraries built from source text or from a module's resources, and the
 * ModuleTypeLibrary cache in front of a loader. Most tests load kSource and question it through
 * ITypeLib and ITypeInfo, covering attributes, documentation, type order and lookups by GUID.
 * Failing sources are checked for both the HRESULT and the reported line. The cache test swaps in
 * loaders that fail or count their calls.
 */
#include "platform/com/type_library.h"

#include <gtest/gtest.h>

namespace {

using ombrix::com::ComPtr;

// Declares two interfaces and one coclass, which the library numbers 0 for IDoc, 1 for IPlain and
// 2 for Doc. The tests rely on these indices, so a type added or moved here changes their expected
// values.
constexpr char kSource[] = R"([uuid(6A1E0F10-0000-4000-8000-0000000000B1), version(2.5), helpstring("Doc Library")]
library DocLib
{
  [object, uuid(6A1E0F10-0000-4000-8000-0000000000A1), dual, helpstring("IDoc Interface")]
  interface IDoc : IDispatch
  {
    [id(1), helpstring("method Update")] HRESULT Update();
  };
  [object, uuid(6A1E0F10-0000-4000-8000-0000000000A2)]
  interface IPlain : IUnknown
  {
    [id(1)] HRESULT Nothing();
  };
  [uuid(6A1E0F10-0000-4000-8000-0000000000C1), helpstring("Doc Class")]
  coclass Doc
  {
    [default] interface IDoc;
  };
};
)";

// Takes ownership of the string and frees it, so each BSTR may be passed only once. A null string
// becomes "<null>", which keeps a missing text distinct from an empty one.
std::u16string Take(BSTR text) {
  std::u16string value = text ? std::u16string(text, SysStringLen(text)) : u"<null>";
  SysFreeString(text);
  return value;
}

TEST(TypeLibrary, AnswersItsAttributesAndDocumentation) {
  ComPtr<ITypeLib> library;
  ASSERT_EQ(ombrix::com::LoadTypeLibFromSource(kSource, library.ReleaseAndGetAddressOf()), S_OK);
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->guid, ombrix::com::MakeGuid("6A1E0F10-0000-4000-8000-0000000000B1"));
  EXPECT_EQ(attributes->wMajorVerNum, 2);
  EXPECT_EQ(attributes->wMinorVerNum, 5);
  // Attributes obtained from the library must be given back to that same library, after their last
  // use.
  library->ReleaseTLibAttr(attributes);
  BSTR name = nullptr;
  BSTR doc = nullptr;
  // Index -1 stands for the library itself; 0 and up name its types. Outputs that are not wanted
  // may be null.
  ASSERT_EQ(library->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), u"DocLib");
  EXPECT_EQ(Take(doc), u"Doc Library");
  ASSERT_EQ(library->GetDocumentation(2, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), u"Doc");
  EXPECT_EQ(Take(doc), u"Doc Class");
}

TEST(TypeLibrary, ListsInterfacesThenCoclasses) {
  ComPtr<ITypeLib> library;
  ASSERT_EQ(ombrix::com::LoadTypeLibFromSource(kSource, library.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(library->GetTypeInfoCount(), 3u);
  TYPEKIND kinds[3] = {};
  for (UINT i = 0; i < 3; ++i) ASSERT_EQ(library->GetTypeInfoType(i, &kinds[i]), S_OK);
  // IDoc is dual and derives from IDispatch, so it is reported as a dispatch type, while IPlain
  // derives from IUnknown and stays a plain interface.
  EXPECT_EQ(kinds[0], TKIND_DISPATCH);
  EXPECT_EQ(kinds[1], TKIND_INTERFACE);
  EXPECT_EQ(kinds[2], TKIND_COCLASS);
  TYPEKIND kind{};
  // Three types give the indices 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(library->GetTypeInfoType(3, &kind), TYPE_E_ELEMENTNOTFOUND);

  ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(library->GetTypeInfoOfGuid(ombrix::com::MakeGuid("6A1E0F10-0000-4000-8000-0000000000C1"),
                                       coclass.ReleaseAndGetAddressOf()),
            S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
  EXPECT_EQ(attributes->cImplTypes, 1);
  coclass->ReleaseTypeAttr(attributes);
  ComPtr<ITypeLib> containing;
  UINT index = 0;
  ASSERT_EQ(coclass->GetContainingTypeLib(containing.ReleaseAndGetAddressOf(), &index), S_OK);
  EXPECT_EQ(containing, library);
  EXPECT_EQ(index, 2u);

  ComPtr<ITypeInfo> missing;
  // IUnknown is only named as a base in the source. Lookup finds just the types the library
  // declares.
  EXPECT_EQ(library->GetTypeInfoOfGuid(IID_IUnknown, missing.ReleaseAndGetAddressOf()), TYPE_E_ELEMENTNOTFOUND);

  ComPtr<ITypeInfo> doc;
  ASSERT_EQ(library->GetTypeInfo(0, doc.ReleaseAndGetAddressOf()), S_OK);
  BSTR name = nullptr;
  BSTR help = nullptr;
  // On a type info the number is a member id, not an index: 1 is the id given to Update, and no
  // member has 7.
  ASSERT_EQ(doc->GetDocumentation(1, &name, &help, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), u"Update");
  EXPECT_EQ(Take(help), u"method Update");
  EXPECT_EQ(doc->GetDocumentation(7, &name, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

TEST(TypeLibrary, BadSourceReportsTheLine) {
  ComPtr<ITypeLib> library;
  ombrix::com::TypeLibrarySourceError error;
  EXPECT_EQ(ombrix::com::LoadTypeLibFromSource("\n\nlibrary {", library.ReleaseAndGetAddressOf(), &error),
            TYPE_E_CANTLOADLIBRARY);
  EXPECT_FALSE(library);
  EXPECT_EQ(error.line, 3);
}

TEST(TypeLibrary, LoadsFromTheModulesResource) {
  ComPtr<ITypeLib> library;
  // Resource 1 holds a good library, 2 one with an error on its fourth line, and 3 does not exist.
  // The last case has no source to point into, so its message names the resource instead.
  ASSERT_EQ(ombrix::com::LoadTypeLibFromResource(nullptr, 1, library.ReleaseAndGetAddressOf()), S_OK);
  BSTR name = nullptr;
  ASSERT_EQ(library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), u"ResourceLib");

  ombrix::com::TypeLibrarySourceError error;
  EXPECT_EQ(ombrix::com::LoadTypeLibFromResource(nullptr, 2, library.ReleaseAndGetAddressOf(), &error),
            TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(error.line, 4) << error.message;
  EXPECT_EQ(ombrix::com::LoadTypeLibFromResource(nullptr, 3, library.ReleaseAndGetAddressOf(), &error),
            TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(error.message, "no TYPELIB resource 3");
}

HRESULT FailingLoader(ITypeLib**) { return TYPE_E_CANTLOADLIBRARY; }
int g_loads = 0;
// Counts each real load, so a test can tell a cached answer from a fresh one.
HRESULT CountingLoader(ITypeLib** library) {
  ++g_loads;
  return ombrix::com::LoadTypeLibFromSource(kSource, library);
}

TEST(ModuleTypeLibrary, LoadsOnceAndRemembersFailure) {
  ombrix::com::ModuleTypeLibrary failing(&FailingLoader);
  ComPtr<ITypeLib> library;
  EXPECT_EQ(failing.Get(&library), TYPE_E_CANTLOADLIBRARY);
  std::shared_ptr<const ombrix::com::InterfaceDescription> description;
  // The loader's error comes back from GetInterface as well as from Get, whichever interface is
  // asked for.
  EXPECT_EQ(failing.GetInterface(IID_IUnknown, &description), TYPE_E_CANTLOADLIBRARY);

  // The counter is global, so it is cleared to keep the test independent of earlier runs in the
  // same process.
  g_loads = 0;
  ombrix::com::ModuleTypeLibrary counting(&CountingLoader);
  ComPtr<ITypeLib> first;
  ComPtr<ITypeLib> second;
  ASSERT_EQ(counting.Get(&first), S_OK);
  ASSERT_EQ(counting.Get(&second), S_OK);
  // Both calls must give the same object, not two equal libraries.
  EXPECT_EQ(first, second);
  EXPECT_EQ(g_loads, 1);
  ASSERT_EQ(counting.GetInterface(ombrix::com::MakeGuid("6A1E0F10-0000-4000-8000-0000000000A2"), &description), S_OK);
  EXPECT_EQ(description->name, u"IPlain");
}

}  // namespace

/*
 * Answers ITypeLib and ITypeInfo from a description parsed out of source text. The resource loader
 * finds the text in a module and passes it to the source loader, which parses it and wraps the
 * result in a TypeLibrary; that in turn creates a TypeInfo for each request. They share one
 * constant description through a shared_ptr, so reading it needs no lock. Types are numbered with
 * the interfaces first and the coclasses after them, and every index here relies on that order.
 * ModuleTypeLibrary runs its loader once and keeps the outcome for later calls.
 */
#include "platform/com/type_library.h"

#include <string>

#include "platform/base/resource.h"
#include "platform/com/object.h"
#include "platform/com/platform_module.h"

namespace ombrix::com {
namespace {

using Library = std::shared_ptr<const LibraryDescription>;

// The length is passed explicitly, so embedded nulls survive. The caller owns the BSTR.
BSTR AllocateText(const std::u16string& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// Fills the optional documentation outputs.
HRESULT Document(const std::u16string& name, const std::u16string& doc, BSTR* nameOut, BSTR* docOut,
                 DWORD* helpContext, BSTR* helpFile) {
  if (nameOut) *nameOut = AllocateText(name);
  // An empty help string is reported as a null BSTR, while the name is passed through allocation
  // even when empty.
  if (docOut) *docOut = doc.empty() ? nullptr : AllocateText(doc);
  if (helpContext) *helpContext = 0;
  if (helpFile) *helpFile = nullptr;
  return S_OK;
}

// One type of a library: the interfaces first, then the coclasses.
class TypeInfo : public ComObjectRoot<FreeThreaded>, public ITypeInfo {
 public:
  using Interfaces = InterfaceList<ITypeInfo>;
  static constexpr bool kAggregatable = false;

  // index must be below the library's type count, as GetTypeInfo ensures; Coclass() does not check
  // it again.
  TypeInfo(ComPtr<ITypeLib> owner, Library library, UINT index)
      : m_owner(std::move(owner)), m_library(std::move(library)), m_index(index) {}

  // Each call allocates a new zeroed block, so fields not set below read as 0. The caller returns
  // it through ReleaseTypeAttr, which matches this new with delete.
  HRESULT GetTypeAttr(TYPEATTR** attributes) override {
    if (!attributes) return E_INVALIDARG;
    auto* attr = new (std::nothrow) TYPEATTR{};
    if (!attr) return E_OUTOFMEMORY;
    attr->lcid = m_library->lcid;
    attr->memidConstructor = MEMBERID_NIL;
    attr->memidDestructor = MEMBERID_NIL;
    attr->wMajorVerNum = m_library->majorVersion;
    attr->wMinorVerNum = m_library->minorVersion;
    attr->cbAlignment = sizeof(void*);
    if (const InterfaceDescription* described = Interface()) {
      attr->guid = described->iid;
      // The dual flag alone decides the kind; GetTypeInfoType uses the same test and has to stay
      // in step.
      attr->typekind = described->dual ? TKIND_DISPATCH : TKIND_INTERFACE;
      attr->cFuncs = static_cast<WORD>(described->members.size());
      attr->cImplTypes = 1;
      attr->cbSizeInstance = sizeof(void*);
      if (described->dispatchable) attr->wTypeFlags |= TYPEFLAG_FDISPATCHABLE;
      if (described->dual) attr->wTypeFlags |= TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION;
    } else {
      const CoclassDescription& coclass = Coclass();
      attr->guid = coclass.clsid;
      attr->typekind = TKIND_COCLASS;
      // For a coclass this counts the interfaces it lists, whereas an interface always reports
      // one.
      attr->cImplTypes = static_cast<WORD>(coclass.interfaces.size());
      attr->wTypeFlags = TYPEFLAG_FCANCREATE;
    }
    *attributes = attr;
    return S_OK;
  }

  void ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }

  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    // Only interfaces have members to look up, so for a coclass any name is unknown.
    if (const InterfaceDescription* described = Interface()) return MapNamesToIds(*described, names, count, ids);
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) override {
    if (!names || !count) return E_INVALIDARG;
    *count = 0;
    const InterfaceDescription* described = Interface();
    // A coclass has no described interface, so it ends in the same not-found answer as an unknown
    // id.
    const MemberDescription* member = described ? described->FindMember(id) : nullptr;
    if (!member) return TYPE_E_ELEMENTNOTFOUND;
    if (maxNames == 0) return S_OK;
    names[(*count)++] = AllocateText(member->name);
    // Names only the first InputCount() parameters and stops when the caller's array is full. With
    // two inputs and maxNames 2, the array gets the member and its first parameter, and count is
    // 2.
    for (std::size_t p = 0; p < member->InputCount() && *count < maxNames; ++p)
      names[(*count)++] = AllocateText(member->parameters[p].name);
    return S_OK;
  }

  HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override {
    const InterfaceDescription* described = Interface();
    if (id == MEMBERID_NIL) {
      if (described) return Document(described->name, described->helpString, name, docString, helpContext, helpFile);
      return Document(Coclass().name, Coclass().helpString, name, docString, helpContext, helpFile);
    }
    const MemberDescription* member = described ? described->FindMember(id) : nullptr;
    if (!member) return TYPE_E_ELEMENTNOTFOUND;
    return Document(member->name, member->helpString, name, docString, helpContext, helpFile);
  }

  HRESULT GetContainingTypeLib(ITypeLib** library, UINT* index) override {
    if (!library) return E_INVALIDARG;
    if (index) *index = m_index;
    return m_owner.CopyTo(library);
  }

 private:
  // Null means that the index belongs to a coclass. With three interfaces and two coclasses, index
  // 2 is the last interface, while index 4 gives null here and coclasses[1] in Coclass().
  const InterfaceDescription* Interface() const {
    return m_index < m_library->interfaces.size() ? &m_library->interfaces[m_index] : nullptr;
  }
  // Call only after Interface() has returned null; for an interface's index the unsigned
  // subtraction would wrap around.
  const CoclassDescription& Coclass() const { return m_library->coclasses[m_index - m_library->interfaces.size()]; }

  ComPtr<ITypeLib> m_owner;
  Library m_library;
  UINT m_index;
};

class TypeLibrary : public ComObjectRoot<FreeThreaded>, public ITypeLib {
 public:
  using Interfaces = InterfaceList<ITypeLib>;
  static constexpr bool kAggregatable = false;

  explicit TypeLibrary(Library library) : m_library(std::move(library)) {}

  const Library& description() const { return m_library; }

  UINT GetTypeInfoCount() override {
    return static_cast<UINT>(m_library->interfaces.size() + m_library->coclasses.size());
  }

  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    // This bound is what lets TypeInfo index the coclasses unchecked.
    if (index >= GetTypeInfoCount()) return TYPE_E_ELEMENTNOTFOUND;
    // The type info holds a reference to its library, so GetContainingTypeLib still works after
    // the caller has released the library. The library keeps no pointer back, so there is no
    // cycle.
    ComPtr<ITypeLib> self(static_cast<ITypeLib*>(this));
    return ComObject<TypeInfo>::CreateInstance(PlatformModule(), nullptr, IID_ITypeInfo,
                                               reinterpret_cast<void**>(info), std::move(self), m_library, index);
  }

  HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
    if (!kind) return E_INVALIDARG;
    if (index >= GetTypeInfoCount()) return TYPE_E_ELEMENTNOTFOUND;
    if (index >= m_library->interfaces.size()) {
      *kind = TKIND_COCLASS;
    } else {
      *kind = m_library->interfaces[index].dual ? TKIND_DISPATCH : TKIND_INTERFACE;
    }
    return S_OK;
  }

  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    const auto& interfaces = m_library->interfaces;
    // Interfaces are searched first, so one would win over a coclass with the same GUID.
    for (UINT i = 0; i < interfaces.size(); ++i) {
      if (interfaces[i].iid == guid) return GetTypeInfo(i, info);
    }
    const auto& coclasses = m_library->coclasses;
    for (UINT i = 0; i < coclasses.size(); ++i) {
      // Coclass positions are shifted past the interfaces: with three interfaces, the first
      // coclass is type 3.
      if (coclasses[i].clsid == guid) return GetTypeInfo(static_cast<UINT>(interfaces.size()) + i, info);
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetLibAttr(TLIBATTR** attributes) override {
    if (!attributes) return E_INVALIDARG;
    auto* attr = new (std::nothrow) TLIBATTR{};
    if (!attr) return E_OUTOFMEMORY;
    attr->guid = m_library->libid;
    attr->lcid = m_library->lcid;
    attr->syskind = SYS_WIN64;
    attr->wMajorVerNum = m_library->majorVersion;
    attr->wMinorVerNum = m_library->minorVersion;
    *attributes = attr;
    return S_OK;
  }

  void ReleaseTLibAttr(TLIBATTR* attributes) override { delete attributes; }

  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override {
    if (index == -1) return Document(m_library->name, m_library->helpString, name, docString, helpContext, helpFile);
    ComPtr<ITypeInfo> info;
    // Other negative indexes turn into huge unsigned values, -2 into 4294967294, and so fail the
    // range check in GetTypeInfo.
    HRESULT hr = GetTypeInfo(static_cast<UINT>(index), info.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return info->GetDocumentation(MEMBERID_NIL, name, docString, helpContext, helpFile);
  }

 private:
  Library m_library;
};

}  // namespace

// error is written only when parsing fails; an allocation failure or success leaves it as it was.
HRESULT LoadTypeLibFromSource(std::string_view source, ITypeLib** library, TypeLibrarySourceError* error) {
  if (!library) return E_INVALIDARG;
  *library = nullptr;
  TypeLibraryParseResult parsed = ParseTypeLibrarySource(source);
  if (!parsed.library) {
    if (error) *error = parsed.error;
    return TYPE_E_CANTLOADLIBRARY;
  }
  Library description;
  // Turns a failed allocation into an HRESULT instead of letting the exception reach a caller that
  // expects only result codes.
  try {
    description = std::make_shared<const LibraryDescription>(std::move(*parsed.library));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return ComObject<TypeLibrary>::CreateInstance(PlatformModule(), nullptr, IID_ITypeLib,
                                                reinterpret_cast<void**>(library), std::move(description));
}

HRESULT LoadTypeLibFromResource(HMODULE module, WORD resourceId, ITypeLib** library, TypeLibrarySourceError* error) {
  if (!library) return E_INVALIDARG;
  *library = nullptr;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), u"TYPELIB");
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  // Covers all three steps at once, since a failure in finding, loading or locking carries through
  // as null.
  if (!data) {
    if (error) *error = TypeLibrarySourceError{0, "no TYPELIB resource " + std::to_string(resourceId)};
    return TYPE_E_CANTLOADLIBRARY;
  }
  // The resource's size sets the length, so the text needs no terminating null.
  return LoadTypeLibFromSource(std::string_view(static_cast<const char*>(data), SizeofResource(module, found)), library,
                               error);
}

// Gives null for a null library and for an ITypeLib implemented by some other class, since only
// TypeLibrary carries a description. The result shares ownership and may outlive the library
// object.
std::shared_ptr<const LibraryDescription> DescriptionOf(ITypeLib* library) {
  auto* ours = dynamic_cast<TypeLibrary*>(library);
  return ours ? ours->description() : nullptr;
}

HRESULT ModuleTypeLibrary::Get(ComPtr<ITypeLib>* library) {
  if (!library) return E_POINTER;
  // Concurrent first callers wait until one of them has run the loader. A failure code is kept as
  // well, so later calls repeat it without trying again.
  std::call_once(m_once, [this] {
    m_result = m_loader ? m_loader(m_library.ReleaseAndGetAddressOf()) : E_UNEXPECTED;
    // A loader that reports success without a library counts as failed, so callers may use the
    // pointer whenever the result is a success.
    if (SUCCEEDED(m_result) && !m_library) m_result = E_UNEXPECTED;
  });
  *library = m_library;
  return m_result;
}

HRESULT ModuleTypeLibrary::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  ComPtr<ITypeLib> library;
  HRESULT hr = Get(&library);
  return FAILED(hr) ? hr : library->GetTypeInfoOfGuid(guid, info);
}

HRESULT ModuleTypeLibrary::GetInterface(REFIID iid, std::shared_ptr<const InterfaceDescription>* description) {
  if (!description) return E_POINTER;
  // Cleared before anything can fail, so the caller never keeps an earlier description alongside
  // an error.
  description->reset();
  ComPtr<ITypeLib> library;
  HRESULT hr = Get(&library);
  if (FAILED(hr)) return hr;
  Library whole = DescriptionOf(library.Get());
  // A loader may supply a library of another class, which works for GetTypeInfoOfGuid but has no
  // description to give here.
  if (!whole) return TYPE_E_CANTLOADLIBRARY;
  const InterfaceDescription* found = whole->FindInterface(iid);
  if (!found) return TYPE_E_ELEMENTNOTFOUND;
  // Shares ownership of the whole library.
  *description = std::shared_ptr<const InterfaceDescription>(whole, found);
  return S_OK;
}

}  // namespace ombrix::com

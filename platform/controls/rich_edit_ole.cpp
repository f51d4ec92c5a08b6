// The rich edit's OLE interface, the client sites it hands out, and the objects it holds:
// each keeps the object, its storage and its site, and draws through the object's view.
#include <utility>

#include "platform/com/object.h"
#include "platform/com/platform_module.h"
#include "platform/controls/rich_edit_embedding.h"
#include "platform/controls/rich_edit_ole.h"
#include "platform/user/window.h"

namespace ombrix::controls::rich {
namespace {

using com::ApartmentThreaded;
using com::ComObject;
using com::ComObjectRoot;
using com::ComPtr;
using com::InterfaceList;

// A place in the control for one object. It asks nothing of the control, so it may outlive it.
class ObjectSite : public ComObjectRoot<ApartmentThreaded>, public IOleClientSite {
 public:
  using Interfaces = InterfaceList<IOleClientSite>;
  static constexpr bool kAggregatable = false;

  HRESULT SaveObject() override { return S_OK; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    // The out pointer is cleared before failing, so the caller is not left with a stale interface
    // to release.
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
};

// One OLE object as the document holds it, shared through the run that covers its character. The
// pixel size is fixed at construction, so layout and drawing do not ask the object for its extent
// again. The object pointer must not be null, as the destructor and drawing use it unchecked;
// InsertObject turns null away first.
class OleEmbedded final : public Embedded {
 public:
  OleEmbedded(const REOBJECT& description, SIZE pixels)
      : m_object(description.poleobj),
        m_storage(description.pstg),
        m_site(description.polesite),
        m_class(description.clsid),
        m_aspect(description.dvaspect ? description.dvaspect : static_cast<DWORD>(DVASPECT_CONTENT)),
        m_flags(description.dwFlags),
        m_user(description.dwUser),
        m_size(pixels) {}
  // Runs when the last shared reference goes, which may be a list from EmbeddedObjects rather than
  // the document's run. The body runs before the members are destroyed, so the object is closed
  // while its storage and site are still held.
  ~OleEmbedded() override { m_object->Close(OLECLOSE_NOSAVE); }
  // A copy would close the same object a second time.
  OleEmbedded(const OleEmbedded&) = delete;
  OleEmbedded& operator=(const OleEmbedded&) = delete;

  SIZE size() const override { return m_size; }
  void Draw(HDC dc, const RECT& bounds) override {
    const auto view = m_object.As<IViewObject>();
    // An object that offers no IViewObject leaves its space undrawn.
    if (!view) return;
    const RECTL box{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // The -1 asks for the whole object, as IViewObject requires for this aspect of drawing.
    view->Draw(m_aspect, -1, nullptr, nullptr, nullptr, dc, &box, nullptr, nullptr, 0);
  }

  // Fills what GetObject tells about the object; the interfaces asked for get a reference.
  void Describe(REOBJECT& out, LONG position, DWORD wanted) const {
    out.cp = position;
    out.clsid = m_class;
    // Computed back from whole pixels, so rounding can make it differ slightly from the size given
    // at insertion.
    out.sizel = {com::PixelsToHimetric(m_size.cx), com::PixelsToHimetric(m_size.cy)};
    out.dvaspect = m_aspect;
    out.dwFlags = m_flags;
    out.dwUser = m_user;
    // Cleared first, so an interface that was not asked for reads as null whatever the caller's
    // structure held.
    out.poleobj = nullptr;
    out.pstg = nullptr;
    out.polesite = nullptr;
    if (wanted & REO_GETOBJ_POLEOBJ) m_object.CopyTo(&out.poleobj);
    if (wanted & REO_GETOBJ_PSTG) m_storage.CopyTo(&out.pstg);
    if (wanted & REO_GETOBJ_POLESITE) m_site.CopyTo(&out.polesite);
  }

 private:
  ComPtr<IOleObject> m_object;
  ComPtr<IStorage> m_storage;
  ComPtr<IOleClientSite> m_site;
  CLSID m_class;
  DWORD m_aspect;
  DWORD m_flags;
  DWORD m_user;
  SIZE m_size;
};

// The size an object is laid out with: the one given, else its extent.
HRESULT PixelSize(const REOBJECT& description, SIZE& pixels) {
  SIZEL himetric = description.sizel;
  // Only a size with both sides zero counts as not given; a single zero side is kept as it is.
  if (himetric.cx == 0 && himetric.cy == 0) {
    const DWORD aspect = description.dvaspect ? description.dvaspect : static_cast<DWORD>(DVASPECT_CONTENT);
    const HRESULT hr = description.poleobj->GetExtent(aspect, &himetric);
    if (FAILED(hr)) return hr;
  }
  pixels = {com::HimetricToPixels(himetric.cx), com::HimetricToPixels(himetric.cy)};
  return S_OK;
}

// Serves the OLE calls from the window handle alone. Each query takes a fresh list from
// EmbeddedObjects, so an object's index is good only until the text changes, and nothing here
// needs updating when the user edits.
class RichEditOle : public ComObjectRoot<ApartmentThreaded>, public IRichEditOle {
 public:
  using Interfaces = InterfaceList<IRichEditOle>;
  static constexpr bool kAggregatable = false;

  explicit RichEditOle(HWND edit) : m_edit(edit) {}

  HRESULT GetClientSite(LPOLECLIENTSITE* site) override {
    if (!site) return E_INVALIDARG;
    *site = nullptr;
    // The site does not need the window, so this check is what makes the call fail once the window
    // is gone.
    if (!IsWindow(m_edit)) return E_UNEXPECTED;
    return ComObject<ObjectSite>::CreateInstance(com::PlatformModule(), nullptr, IID_IOleClientSite,
                                                 reinterpret_cast<void**>(site));
  }
  // A destroyed window gives an empty list, and so a count of zero.
  LONG GetObjectCount() override { return static_cast<LONG>(EmbeddedObjects(m_edit).size()); }
  LONG GetLinkCount() override { return 0; }

  HRESULT GetObject(LONG index, REOBJECT* object, DWORD flags) override {
    // The caller must set cbStruct beforehand; cp is also read as input when the index asks for a
    // position, and Describe then overwrites it.
    if (!object || object->cbStruct != sizeof(REOBJECT)) return E_INVALIDARG;
    // The list must outlive found, which points into it; its shared references also keep the
    // object alive while it is described.
    const std::vector<PlacedObject> objects = EmbeddedObjects(m_edit);
    const PlacedObject* found = Find(objects, index, object->cp);
    if (!found) return E_INVALIDARG;
    // Every object of the control came in through InsertObject.
    static_cast<const OleEmbedded&>(*found->object).Describe(*object, static_cast<LONG>(found->position), flags);
    return S_OK;
  }

  HRESULT InsertObject(REOBJECT* object) override {
    if (!object || object->cbStruct != sizeof(REOBJECT) || !object->poleobj) return E_INVALIDARG;
    SIZE pixels{};
    // The size is settled before the text is touched, so a failing GetExtent leaves the document
    // unchanged.
    const HRESULT hr = PixelSize(*object, pixels);
    if (FAILED(hr)) return hr;
    // The wrapper is handed over by shared pointer; if nothing keeps it, its destructor closes the
    // object.
    return InsertEmbedded(m_edit, object->cp, std::make_shared<OleEmbedded>(*object, pixels));
  }

  HRESULT ConvertObject(LONG, REFCLSID, LPCSTR) override { return E_NOTIMPL; }
  HRESULT ActivateAs(REFCLSID, REFCLSID) override { return E_NOTIMPL; }
  HRESULT SetHostNames(LPCSTR, LPCSTR) override { return S_OK; }
  HRESULT SetLinkAvailable(LONG, BOOL) override { return E_NOTIMPL; }
  HRESULT SetDvaspect(LONG, DWORD) override { return E_NOTIMPL; }
  HRESULT HandsOffStorage(LONG) override { return E_NOTIMPL; }
  HRESULT SaveCompleted(LONG, LPSTORAGE) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override { return S_OK; }
  HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
  HRESULT GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT* data) override {
    if (data) *data = nullptr;
    return E_NOTIMPL;
  }
  HRESULT ImportDataObject(LPDATAOBJECT, CLIPFORMAT, HGLOBAL) override { return E_NOTIMPL; }

 private:
  // The object number index in text order, the selected one, or the one at cp.
  const PlacedObject* Find(const std::vector<PlacedObject>& objects, LONG index, LONG cp) const {
    // With two objects, index 1 gives the second and index 2 gives null. Negative values are the
    // special requests handled below.
    if (index >= 0) return static_cast<std::size_t>(index) < objects.size() ? &objects[static_cast<std::size_t>(index)] : nullptr;
    LONG at = cp;
    if (index == REO_IOB_SELECTION) {
      // Starts as an empty selection, so a message that fills nothing in finds no object.
      CHARRANGE selection{};
      SendMessageW(m_edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
      // An object is one character long, so only a one-character selection can name it: [4, 5)
      // looks for an object at 4, while a bare caret or a longer range finds none.
      if (selection.cpMax - selection.cpMin != 1) return nullptr;
      at = selection.cpMin;
    } else if (index != REO_IOB_USE_CP) {
      return nullptr;
    }
    // A negative position becomes a huge unsigned value in the comparison and matches nothing.
    for (const PlacedObject& placed : objects)
      if (placed.position == static_cast<std::size_t>(at)) return &placed;
    return nullptr;
  }

  // Not owned; the window may be destroyed while callers still hold this interface.
  HWND m_edit;
};

}  // namespace

// The handle is passed on to the constructor and is not checked here, so creation can succeed for
// a window that is already gone.
HRESULT CreateRichEditOle(HWND edit, IRichEditOle** ole) {
  return ComObject<RichEditOle>::CreateInstance(com::PlatformModule(), nullptr, IID_IRichEditOle,
                                                reinterpret_cast<void**>(ole), edit);
}

}  // namespace ombrix::controls::rich

// StgCreateDocfileOnILockBytes: a storage that keeps its lock bytes and its class; it holds
// no streams or sub-storages, which nothing on this platform asks of it.
#include "platform/com/object.h"
#include "platform/com/platform_module.h"
#include "platform/com/storage.h"

namespace ombrix::com {
namespace {

// The state is the class, the state bits and the creation mode. SetClass and SetStateBits change
// the members at once and Stat reads them back, so Commit has nothing left to write.
class MemoryStorage : public ComObjectRoot<ApartmentThreaded>, public IStorage {
 public:
  using Interfaces = InterfaceList<IStorage>;
  static constexpr bool kAggregatable = false;

  MemoryStorage(ILockBytes* lockBytes, DWORD mode) : m_lockBytes(lockBytes), m_mode(mode) {}

  HRESULT CreateStream(LPCOLESTR, DWORD, DWORD, DWORD, IStream** stream) override { return Refuse(stream); }
  HRESULT OpenStream(LPCOLESTR, void*, DWORD, DWORD, IStream** stream) override { return Refuse(stream); }
  HRESULT CreateStorage(LPCOLESTR, DWORD, DWORD, DWORD, IStorage** storage) override { return Refuse(storage); }
  HRESULT OpenStorage(LPCOLESTR, IStorage*, DWORD, SNB, DWORD, IStorage** storage) override { return Refuse(storage); }
  HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
  HRESULT MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** elements) override { return Refuse(elements); }
  // No method here can add an element, so every name is answered as not found.
  HRESULT DestroyElement(LPCOLESTR) override { return STG_E_FILENOTFOUND; }
  HRESULT RenameElement(LPCOLESTR, LPCOLESTR) override { return STG_E_FILENOTFOUND; }
  HRESULT SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*, const FILETIME*) override { return E_NOTIMPL; }
  HRESULT SetClass(REFCLSID clsid) override {
    m_class = clsid;
    return S_OK;
  }
  HRESULT SetStateBits(DWORD bits, DWORD mask) override {
    // Bits outside the mask keep their value and those inside it come from bits: state 0x5 with
    // mask 0x3 and bits 0x2 becomes 0x4 | 0x2 = 0x6.
    m_stateBits = (m_stateBits & ~mask) | (bits & mask);
    return S_OK;
  }
  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STORAGE;
    // The whole mode given at creation is reported, not just its access bits.
    stat->grfMode = m_mode;
    stat->clsid = m_class;
    stat->grfStateBits = m_stateBits;
    return S_OK;
  }

 private:
  template <class Out>
  static HRESULT Refuse(Out** out) {
    // The out pointer is cleared so that a caller that ignores the error finds null rather than a
    // stale pointer.
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  ComPtr<ILockBytes> m_lockBytes;
  DWORD m_mode;
  CLSID m_class{};
  DWORD m_stateBits = 0;
};

constexpr DWORD kAccessMask = 0x3;

}  // namespace
}  // namespace ombrix::com

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* lockBytes, DWORD mode, DWORD reserved, IStorage** storage) {
  using namespace ombrix::com;
  if (!storage) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  if (!lockBytes) return STG_E_INVALIDPOINTER;
  if (reserved) return STG_E_INVALIDPARAMETER;
  const DWORD access = mode & kAccessMask;
  // A new storage has to be writable. STGM_READ is zero, so a mode that names no access is refused
  // here too, as is the value 3.
  if (access != STGM_WRITE && access != STGM_READWRITE) return STG_E_INVALIDFLAG;
  STATSTG stat;
  // STATFLAG_NONAME asks for no name, which this function would otherwise have to free. Only the
  // size is used.
  HRESULT hr = lockBytes->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(hr)) return hr;
  if (stat.cbSize.QuadPart) {
    // Lock bytes that already hold data are emptied only when the caller passes STGM_CREATE;
    // without it they stay untouched and the call fails.
    if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    hr = lockBytes->SetSize(ULARGE_INTEGER{});
    if (FAILED(hr)) return hr;
  }
  return ComObject<MemoryStorage>::CreateInstance(PlatformModule(), nullptr, IID_IStorage, reinterpret_cast<void**>(storage),
                                                  lockBytes, mode);
}

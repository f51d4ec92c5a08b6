/*
 * Implements SAFEARRAY creation, copying, locking and element access. Each array is two
 * allocations: a block with a 16-byte header holding the element type, followed by the descriptor
 * and its bounds, and a separate block for the elements. The functions find the type by stepping
 * back from the descriptor, so they work only on arrays allocated here. Elements own their
 * strings, interface references and variants: CopyElement takes that ownership and ClearElements
 * gives it up. A lock count above zero keeps SafeArrayDestroy from freeing an array.
 */
#include "platform/com/safearray.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/dispatch.h"
#include "platform/com/variant_types.h"

namespace ombrix::com {
namespace {

// The element type lives in a header just before the descriptor, as FADF_HAVEVARTYPE has it.
constexpr std::size_t kHeaderBytes = 16;

// SAFEARRAY already contains the first bound, so three dimensions add two more. dims must be at
// least 1, or the unsigned subtraction wraps.
std::size_t DescriptorBytes(UINT dims) { return sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND); }

// Steps back to the start of the allocation, which is the address that free needs.
BYTE* BlockOf(SAFEARRAY* array) { return reinterpret_cast<BYTE*>(array) - kHeaderBytes; }

VARTYPE ElementType(SAFEARRAY* array) {
  VARTYPE vt = VT_EMPTY;
  std::memcpy(&vt, BlockOf(array), sizeof(vt));
  return vt;
}

USHORT FeaturesOf(VARTYPE vt) {
  switch (vt) {
    case VT_VARIANT:
      return FADF_HAVEVARTYPE | FADF_VARIANT;
    case VT_BSTR:
      return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
      return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_HAVEVARTYPE | FADF_DISPATCH;
    default:
      return FADF_HAVEVARTYPE;
  }
}

// The element count, or nothing when it overflows the address space.
bool ElementCount(SAFEARRAY* array, std::size_t* count) {
  std::size_t total = 1;
  for (USHORT d = 0; d < array->cDims; ++d) {
    const std::size_t elements = array->rgsabound[d].cElements;
    // The test for zero also keeps the division defined; an empty dimension makes the whole count
    // 0.
    if (elements != 0 && total > std::numeric_limits<std::size_t>::max() / elements) return false;
    total *= elements;
  }
  // The size in bytes must fit too, as callers multiply the count by cbElements.
  if (array->cbElements != 0 && total > std::numeric_limits<std::size_t>::max() / array->cbElements) return false;
  *count = total;
  return true;
}

SAFEARRAY* AllocateDescriptor(VARTYPE vt, UINT dims) {
  const std::size_t size = ValueSize(vt);
  // cDims has 16 bits, hence the upper limit. A ValueSize of 0 rules the type out as an element.
  if (dims == 0 || dims > 0xFFFF || size == 0) return nullptr;
  // Zeroed memory starts the array unlocked and without data, so SafeArrayDestroy can take it even
  // if AllocateData fails.
  auto* block = static_cast<BYTE*>(std::calloc(1, kHeaderBytes + DescriptorBytes(dims)));
  if (!block) return nullptr;
  std::memcpy(block, &vt, sizeof(vt));
  auto* array = reinterpret_cast<SAFEARRAY*>(block + kHeaderBytes);
  array->cDims = static_cast<USHORT>(dims);
  array->fFeatures = FeaturesOf(vt);
  array->cbElements = static_cast<ULONG>(size);
  return array;
}

void FreeDescriptor(SAFEARRAY* array) { std::free(BlockOf(array)); }

HRESULT AllocateData(SAFEARRAY* array) {
  std::size_t count = 0;
  if (!ElementCount(array, &count)) return E_OUTOFMEMORY;
  // An empty array still gets one element's room, because calloc of nothing may answer null and
  // would look like a lack of memory. The zeros are valid empty elements: null pointers and
  // VT_EMPTY variants.
  array->pvData = std::calloc(count == 0 ? 1 : count, array->cbElements);
  return array->pvData ? S_OK : E_OUTOFMEMORY;
}

// Releases what the elements own; the data stays allocated and zeroed.
void ClearElements(SAFEARRAY* array) {
  std::size_t count = 0;
  if (!array->pvData || !ElementCount(array, &count)) return;
  const VARTYPE vt = ElementType(array);
  for (std::size_t i = 0; i < count; ++i) {
    void* element = static_cast<BYTE*>(array->pvData) + i * array->cbElements;
    if (vt == VT_VARIANT) {
      VariantClear(static_cast<VARIANT*>(element));
    } else if (vt == VT_BSTR) {
      SysFreeString(*static_cast<BSTR*>(element));
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      if (IUnknown* object = *static_cast<IUnknown**>(element)) object->Release();
    }
  }
  // Leaves no stale pointers, so clearing a second time releases nothing twice.
  std::memset(array->pvData, 0, count * array->cbElements);
}

// Copies one element value into uninitialised storage.
HRESULT CopyElement(VARTYPE vt, const void* from, void* to, std::size_t size) {
  if (vt == VT_VARIANT) {
    // VariantCopy clears its target first, so the raw storage has to be a valid empty variant.
    VariantInit(static_cast<VARIANT*>(to));
    return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
  }
  if (vt == VT_BSTR) {
    BSTR text = *static_cast<const BSTR*>(from);
    BSTR copy = nullptr;
    if (text) {
      // Copies by byte length, which keeps embedded zeros and odd lengths. A null string stays
      // null.
      copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text), SysStringByteLen(text));
      if (!copy) return E_OUTOFMEMORY;
    }
    *static_cast<BSTR*>(to) = copy;
    return S_OK;
  }
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    IUnknown* object = *static_cast<IUnknown* const*>(from);
    if (object) object->AddRef();
    *static_cast<IUnknown**>(to) = object;
    return S_OK;
  }
  std::memcpy(to, from, size);
  return S_OK;
}

// The element at an index vector (rgIndices[i] for rgsabound[i]), or DISP_E_BADINDEX.
HRESULT ElementAt(SAFEARRAY* array, const LONG* indices, void** element) {
  std::size_t offset = 0;
  std::size_t stride = 1;
  for (USHORT d = 0; d < array->cDims; ++d) {
    const SAFEARRAYBOUND& bound = array->rgsabound[d];
    // Computed in 64 bits because index 2147483647 with lower bound -1 would overflow a LONG.
    const LONGLONG position = static_cast<LONGLONG>(indices[d]) - bound.lLbound;
    if (position < 0 || position >= static_cast<LONGLONG>(bound.cElements)) return DISP_E_BADINDEX;
    offset += static_cast<std::size_t>(position) * stride;
    stride *= bound.cElements;
  }
  *element = static_cast<BYTE*>(array->pvData) + offset * array->cbElements;
  return S_OK;
}

}  // namespace
}  // namespace ombrix::com

using namespace ombrix::com;

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
  if (!bounds) return nullptr;
  SAFEARRAY* array = AllocateDescriptor(vt, dims);
  if (!array) return nullptr;
  // Bounds are stored in reverse: with two dimensions bounds[0] goes to rgsabound[1] and bounds[1]
  // to rgsabound[0]. The bound getters undo this.
  for (UINT d = 0; d < dims; ++d) array->rgsabound[dims - 1 - d] = bounds[d];
  if (FAILED(AllocateData(array))) {
    FreeDescriptor(array);
    return nullptr;
  }
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  SAFEARRAYBOUND bound{elements, lowerBound};
  return SafeArrayCreate(vt, 1, &bound);
}

// Destroying null succeeds. A locked array is refused untouched and still belongs to the caller.
HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  // The elements go first: clearing them needs both the data and the type kept in front of the
  // descriptor.
  ClearElements(array);
  std::free(array->pvData);
  FreeDescriptor(array);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
  if (!copy) return E_INVALIDARG;
  *copy = nullptr;
  if (!source) return S_OK;
  const VARTYPE vt = ElementType(source);
  SAFEARRAY* result = AllocateDescriptor(vt, source->cDims);
  if (!result) return E_OUTOFMEMORY;
  // These bounds are already in stored order, so they are not reversed again.
  std::memcpy(result->rgsabound, source->rgsabound, source->cDims * sizeof(SAFEARRAYBOUND));
  HRESULT hr = AllocateData(result);
  std::size_t count = 0;
  ElementCount(result, &count);
  for (std::size_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
    const std::size_t offset = i * result->cbElements;
    hr = CopyElement(vt, static_cast<BYTE*>(source->pvData) + offset, static_cast<BYTE*>(result->pvData) + offset,
                     result->cbElements);
  }
  if (FAILED(hr)) {
    // Elements not yet copied are still zero, so destroying a half-filled copy releases only what
    // it took. The source's locks are not carried over, so the copy cannot be refused as locked.
    SafeArrayDestroy(result);
    return hr;
  }
  *copy = result;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (!array || !vt) return E_INVALIDARG;
  *vt = ElementType(array);
  return S_OK;
}

// Dimensions count from 1 in the order given to SafeArrayCreate: of two, dimension 1 is
// rgsabound[1], the former bounds[0].
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim == 0 || dim > array->cDims) return DISP_E_BADINDEX;
  *bound = array->rgsabound[array->cDims - dim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim == 0 || dim > array->cDims) return DISP_E_BADINDEX;
  // The upper bound is inclusive: lower bound 5 with 3 elements gives 7, and an empty dimension
  // starting at 0 gives -1.
  const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dim];
  *bound = static_cast<LONG>(static_cast<LONGLONG>(b.lLbound) + b.cElements - 1);
  return S_OK;
}

// Gives a pointer into the array's own data, not a copy; it is valid only as long as the array is.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element) {
  if (!array || !indices || !element) return E_INVALIDARG;
  return ElementAt(array, indices, element);
}

// The caller owns the copy it receives and must free or release it. Whatever value pointed to
// before is overwritten without being released.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !indices || !value) return E_INVALIDARG;
  void* element = nullptr;
  HRESULT hr = ElementAt(array, indices, &element);
  if (FAILED(hr)) return hr;
  return CopyElement(ElementType(array), element, value, array->cbElements);
}

// Stores a copy, so the caller keeps what it passed. For strings and interfaces value is the
// pointer itself and may be null; for other types it points to the data and must not be.
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !indices) return E_INVALIDARG;
  void* element = nullptr;
  HRESULT hr = ElementAt(array, indices, &element);
  if (FAILED(hr)) return hr;
  const VARTYPE vt = ElementType(array);
  if (vt == VT_VARIANT) {
    if (!value) return E_INVALIDARG;
    return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
  }
  if (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    // The value itself is the string or interface pointer.
    void* replacement = nullptr;
    // Copied before the old element is let go: a failed copy leaves the array unchanged, and
    // putting back the same object cannot drop its last reference.
    hr = CopyElement(vt, &value, &replacement, array->cbElements);
    if (FAILED(hr)) return hr;
    void* old = nullptr;
    std::memcpy(&old, element, sizeof(old));
    // The new pointer is in place before the old object's Release runs, so that call finds no dead
    // pointer in the array.
    std::memcpy(element, &replacement, sizeof(replacement));
    if (vt == VT_BSTR) {
      SysFreeString(static_cast<BSTR>(old));
    } else if (old) {
      static_cast<IUnknown*>(old)->Release();
    }
    return S_OK;
  }
  if (!value) return E_INVALIDARG;
  std::memcpy(element, value, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // Refuses to wrap the count to 0, which would make a locked array look free.
  if (array->cLocks == std::numeric_limits<ULONG>::max()) return E_UNEXPECTED;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // An unlock without a matching lock is an error and leaves the count at 0.
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

// Locks the array before showing its data, so SafeArrayDestroy refuses it until
// SafeArrayUnaccessData is called. Each successful call needs its own release.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  HRESULT hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

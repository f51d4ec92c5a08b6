// IPersist and IPersistStream: objects that save their state to and load it from a stream.
#pragma once

#include "platform/com/stream.h"

struct IPersist : public IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

OMBRIX_INTERFACE_ID(IPersist, "{0000010C-0000-0000-C000-000000000046}");

struct IPersistStream : public IPersist {
  // S_OK when changed since the last save, S_FALSE otherwise.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};

OMBRIX_INTERFACE_ID(IPersistStream, "{00000109-0000-0000-C000-000000000046}");

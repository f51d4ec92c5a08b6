// IOleContainer: lists the objects that a container holds (a document's frames, for one).
#pragma once

#include "platform/com/enum_unknown.h"

struct IBindCtx;
struct IMoniker;

struct IParseDisplayName : public IUnknown {
  virtual HRESULT ParseDisplayName(IBindCtx* context, LPOLESTR displayName, ULONG* eaten, IMoniker** moniker) = 0;
};

OMBRIX_INTERFACE_ID(IParseDisplayName, "{0000011A-0000-0000-C000-000000000046}");

// Each value is a single bit, so a caller ORs them into the flags of EnumObjects: embeddings plus
// links is 1 | 2 = 3.
enum OLECONTF : DWORD {
  OLECONTF_EMBEDDINGS = 1,
  OLECONTF_LINKS = 2,
  OLECONTF_OTHERS = 4,
  OLECONTF_ONLYUSER = 8,
  OLECONTF_ONLYIFRUNNING = 16,
};

// The base contributes ParseDisplayName ahead of these two methods, so an implementation must
// supply all three as well as IUnknown's.
struct IOleContainer : public IParseDisplayName {
  virtual HRESULT EnumObjects(DWORD flags, IEnumUnknown** objects) = 0;
  virtual HRESULT LockContainer(BOOL lock) = 0;
};

OMBRIX_INTERFACE_ID(IOleContainer, "{0000011B-0000-0000-C000-000000000046}");

// Activation of in-process servers through the registry: the class id's
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 default value names the module, which is
// loaded once (on first use) and asked for the class's factory with its DllGetClassObject.
// A loaded server stays until CoFreeUnusedLibraries finds its DllCanUnloadNow answering
// S_OK. The calling thread must be in an apartment (CoInitializeEx).
#pragma once

#include "platform/com/unknown.h"

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_NO_CODE_DOWNLOAD = 0x400,
  CLSCTX_NO_FAILURE_LOG = 0x4000,
  CLSCTX_DISABLE_AAA = 0x8000,
  CLSCTX_ENABLE_AAA = 0x10000,
  CLSCTX_FROM_DEFAULT_CONTEXT = 0x20000,
};
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Remote activation is not offered: the server information must be null.
struct COSERVERINFO;

// The factory (or what it answers for iid) of the class. REGDB_E_CLASSNOTREG when the class
// has no in-process server registered (or clsContext excludes in-process servers),
// REGDB_E_READREGDB when the registry cannot be read, HRESULT_FROM_WIN32 of the load's
// error when the module cannot be loaded, CO_E_ERRORINDLL when it exports no
// DllGetClassObject, else what DllGetClassObject answers (CLASS_E_CLASSNOTAVAILABLE for a
// class the module does not serve).
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO* pServerInfo, REFIID riid, LPVOID* ppv);
// A new object of the class through its factory, aggregated when pUnkOuter is given.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// Unloads every loaded server whose DllCanUnloadNow answers S_OK; one without that export
// stays loaded.
void CoFreeUnusedLibraries();
void CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD dwReserved);

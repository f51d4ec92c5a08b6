/*
 * Reaches the script window of a browser's document, stores a native console object on it under
 * consoleNative and runs the wrapper script there. InjectConsole then walks the document's
 * embedded objects and calls itself for each one that is a browser, passing the same helper along.
 * Failure in a frame does not affect its siblings or the result.
 */
#include "addon/browser/console_injection.h"

#include "addon/browser/console_script.h"
#include "addon/console/script_logger_interface.h"
#include "addon/module/module_ids.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch_ex.h"
#include "platform/com/enum_unknown.h"
#include "platform/com/locale.h"
#include "platform/com/ole_container.h"
#include "platform/framework/com_bstr.h"
#include "platform/interfaces/mshtml.h"

namespace {

using ombrix::com::ComPtr;

constexpr char16_t kConsoleName[] = u"consoleNative";
constexpr char16_t kMarkerScript[] = u"var __OmbrixInit = 1;";

// documentOut is written only on success, together with a returned window that is not null.
ComPtr<IHTMLWindow2> WindowOf(IWebBrowser2* browser, ComPtr<IHTMLDocument2>* documentOut) {
  ComPtr<IDispatch> documentDispatch;
  if (FAILED(browser->get_Document(documentDispatch.ReleaseAndGetAddressOf())) || !documentDispatch) return nullptr;
  ComPtr<IHTMLDocument2> document;
  if (FAILED(documentDispatch->QueryInterface(IID_PPV_ARGS(document.ReleaseAndGetAddressOf()))) || !document)
    return nullptr;
  ComPtr<IHTMLWindow2> window;
  if (FAILED(document->get_parentWindow(window.ReleaseAndGetAddressOf())) || !window) return nullptr;
  *documentOut = document;
  return window;
}

bool HasConsole(IHTMLWindow2* window) {
  std::u16string name = kConsoleName;
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  return SUCCEEDED(window->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id));
}

// A new console object that files its entries with the helper object.
ComPtr<IScriptLogger> NewConsole(IUnknown* helper) {
  ComPtr<IScriptLogger> console;
  if (FAILED(CoCreateInstance(CLSID_ScriptLogger, nullptr, CLSCTX_ALL, IID_IScriptLogger,
                              console.ReleaseAndGetVoidAddress())))
    return nullptr;
  // The variant borrows helper without adding a reference, so it must not be cleared: VariantClear
  // would release a reference this function does not own.
  VARIANT sink;
  VariantInit(&sink);
  sink.vt = VT_UNKNOWN;
  sink.punkVal = helper;
  console->Init(sink);
  return console;
}

void PutConsole(IDispatchEx* window, DISPID id, IScriptLogger* console) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_DISPATCH;
  value.pdispVal = console;
  // A property put through Invoke must name its single argument DISPID_PROPERTYPUT.
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &putId, 1, 1};
  window->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

void RunScript(IHTMLWindow2* window, const std::u16string& code) {
  CComBSTR text(code);
  CComBSTR language(u"");
  VARIANT result;
  VariantInit(&result);
  window->execScript(text, language, &result);
  VariantClear(&result);
}

// False when the window offers no expandos (its frames are then not visited).
bool PutConsoleOnWindow(IHTMLWindow2* window, IUnknown* helper) {
  ComPtr<IDispatchEx> expandos;
  if (FAILED(window->QueryInterface(IID_PPV_ARGS(expandos.ReleaseAndGetAddressOf()))) || !expandos) return false;
  CComBSTR name(kConsoleName);
  DISPID id = DISPID_UNKNOWN;
  // fdexNameEnsure creates the member if the window lacks it, so the put below has an id to write
  // to.
  expandos->GetDispID(name, fdexNameEnsure, &id);
  // The object must be in place before the wrapper script runs. If no console can be created the
  // result is still true, so the frames are visited.
  if (ComPtr<IScriptLogger> console = NewConsole(helper)) {
    PutConsole(expandos.Get(), id, console.Get());
    RunScript(window, ConsoleScript());
  }
  return true;
}

void InjectIntoFrames(IHTMLDocument2* document, IUnknown* helper) {
  ComPtr<IOleContainer> container;
  if (FAILED(document->QueryInterface(IID_PPV_ARGS(container.ReleaseAndGetAddressOf()))) || !container) return;
  ComPtr<IEnumUnknown> objects;
  if (FAILED(container->EnumObjects(OLECONTF_EMBEDDINGS, objects.ReleaseAndGetAddressOf())) || !objects) return;
  IUnknown* object = nullptr;
  ULONG fetched = 0;
  while (objects->Next(1, &object, &fetched) == S_OK && fetched == 1) {
    ComPtr<IWebBrowser2> frame;
    if (SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(frame.ReleaseAndGetAddressOf()))) && frame)
      InjectConsole(frame.Get(), helper);
    // Next hands over a reference with each object, browser or not, so each pass releases one.
    object->Release();
  }
}

}  // namespace

bool InjectConsole(IWebBrowser2* browser, IUnknown* helper) {
  ComPtr<IHTMLDocument2> document;
  ComPtr<IHTMLWindow2> window = WindowOf(browser, &document);
  if (!window) return false;
  // A window that already has the console still has its frames visited, because a frame may have
  // been added or loaded since.
  if (!HasConsole(window.Get()) && !PutConsoleOnWindow(window.Get(), helper)) return false;
  InjectIntoFrames(document.Get(), helper);
  return true;
}

// Reaches only the top document, unlike InjectConsole, and does nothing when no window can be
// obtained.
void RunMarkerScript(IWebBrowser2* browser) {
  ComPtr<IHTMLDocument2> document;
  if (ComPtr<IHTMLWindow2> window = WindowOf(browser, &document)) RunScript(window.Get(), kMarkerScript);
}

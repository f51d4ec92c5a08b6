// CPellixEventManager turns the browser's low-level navigation events (DWebBrowserEvents2,
// from the top-level page and every frame, interleaved) into begin and complete notifications
// for the page or one frame, navigating or refreshing, sent to an IPellixEvents listener.
// A begin is sent only from the idle state and is followed by exactly one completion of the
// same kind; counters that the event stream unbalances are clamped at zero. The owner sets
// m_spWebBrowser (the top-level browser) and passes every event to OnBrowserEvent unchanged.
// Used on the browser window's thread only.
#pragma once

#include <string>

#include "addon/browser/pellix_events.h"
#include "platform/com/com_ptr.h"
#include "platform/interfaces/exdisp.h"

class CPellixEventManager {
 public:
  // The listener is not reference counted; it must outlive the manager.
  explicit CPellixEventManager(IPellixEvents* listener);
  virtual ~CPellixEventManager();
  CPellixEventManager(const CPellixEventManager&) = delete;
  CPellixEventManager& operator=(const CPellixEventManager&) = delete;

  // The arguments of IDispatch::Invoke as the browser sent them; only dispid and params count.
  virtual void OnBrowserEvent(DISPID dispid, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT* argError);

  struct FrameSearch {
    bool found = false;
    std::u16string path;
    ombrix::com::ComPtr<IDispatch> object;
  };
  // Depth-first search from node for the first browser object that Matches target; the path
  // of node is prefix, its n-th frame browser has prefix followed by "n.".
  static FrameSearch FindFrame(IDispatch* target, const std::u16string& prefix, IDispatch* node);
  // target and node are one object (both absent counts), or node is a browser still loading.
  static bool Matches(IDispatch* target, IDispatch* node);

  enum State : LONG { Idle = 0, PageNavigating = 1, FrameNavigating = 2, PageRefreshing = 3, FrameRefreshing = 4 };

 protected:
  ombrix::com::ComPtr<IWebBrowser2> m_spWebBrowser;
  LONG m_nNavigations = 0;
  LONG m_nDownloads = 0;
  LONG m_nState = Idle;
  ombrix::com::ComPtr<IDispatch> m_spCurrent;
  std::u16string m_strPendingUrl;
  IPellixEvents* m_pListener;
  IDispatch* m_pLastNavigator = nullptr;  // only compared, never dereferenced

 private:
  void OnBeforeNavigate2(IDispatch* navigator, const std::u16string& url);
  void OnDownloadBegin();
  void OnDownloadComplete();
  void OnDocumentComplete(IDispatch* document, const std::u16string& url);
  void OnFileDownload();
  // Sends the begin of a navigation (state Idle) for the object found at path.
  void BeginNavigation(IDispatch* object, const std::u16string& url, const std::u16string& path);
  // Sends the completion that the current state calls for and returns to Idle.
  void CompleteNavigation(IDispatch* object, const std::u16string& url);
  void CompleteRefresh();
  void AfterListenerCall() { m_strPendingUrl.clear(); }
};

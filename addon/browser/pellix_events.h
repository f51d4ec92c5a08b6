// IPellixEvents: the listener of the navigation event manager. frame is the browser object
// (top-level or frame) concerned, url its address, path the frame path ("1.2." for the second
// frame of the top-level page).
#pragma once

#include <string>

#include "platform/com/dispatch.h"

class IPellixEvents {
 public:
  virtual ~IPellixEvents() = default;
  virtual void OnPageNavigateBegin(IDispatch* frame, const std::u16string& url) = 0;
  virtual void OnPageNavigateComplete(IDispatch* frame, const std::u16string& url) = 0;
  virtual void OnFrameNavigateBegin(IDispatch* frame, const std::u16string& url, const std::u16string& path) = 0;
  virtual void OnFrameNavigateComplete(IDispatch* frame, const std::u16string& url) = 0;
  virtual void OnPageRefreshBegin(IDispatch* frame, const std::u16string& url) = 0;
  virtual void OnPageRefreshComplete() = 0;
  virtual void OnFrameRefreshBegin(IDispatch* frame, const std::u16string& url, const std::u16string& path) = 0;
  virtual void OnFrameRefreshComplete() = 0;
  // Never called by the manager.
  virtual void OnReserved() = 0;
};

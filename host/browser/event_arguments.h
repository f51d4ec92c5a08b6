// The arguments of one DWebBrowserEvents2 event in the form the browser sends them: in the
// reverse order of their declaration, the address as a reference to a variant holding a
// string, the other in-out values as references, Cancel as a reference to a boolean that a
// sink may set. The object owns every value and reference target it hands out.
#pragma once

#include <memory>
#include <string_view>

#include "platform/com/dispatch.h"

namespace ombrix::host {

class EventArguments {
 public:
  // DownloadBegin, DownloadComplete, OnQuit: no arguments (still a DISPPARAMS, never null).
  EventArguments();
  static EventArguments BeforeNavigate2(IDispatch* browser, std::u16string_view url);
  static EventArguments NavigateComplete2(IDispatch* browser, std::u16string_view url);
  static EventArguments DocumentComplete(IDispatch* browser, std::u16string_view url);
  static EventArguments FileDownload(bool activeDocument);
  static EventArguments PropertyChange(std::u16string_view name);
  ~EventArguments();
  EventArguments(EventArguments&&) noexcept;
  EventArguments& operator=(EventArguments&&) noexcept;

  DISPPARAMS* params();
  // Whether a sink set the Cancel argument (BeforeNavigate2, FileDownload).
  bool cancelled() const;

 private:
  struct Storage;
  std::unique_ptr<Storage> m_storage;
};

}  // namespace ombrix::host

// CJSPageInfo, the page record of one browser window: its navigation state and the script
// errors and console entries of the current page, in arrival order. The record owns its
// entries.
#pragma once

#include <memory>
#include <vector>

#include "addon/console/js_error_info.h"
#include "platform/base/types.h"

// Navigation states; any value other than PageIdle means the page is still busy.
enum PageState : INT {
  PageIdle = 0,
  PageNavigating = 1,
  PageFrameNavigating = 2,
  PageRefreshing = 3,
  PageFrameRefreshing = 4,
};

class CJSPageInfo {
 public:
  CJSPageInfo() = default;
  ~CJSPageInfo() { DeleteEntries(); }
  CJSPageInfo(const CJSPageInfo&) = delete;
  CJSPageInfo& operator=(const CJSPageInfo&) = delete;

  // Files an entry: console entries (kind 2) in the logs, everything else in the errors.
  void Add(std::unique_ptr<CJSErrorInfo> entry);
  // Deletes the entries of both arrays, last entry first.
  void DeleteEntries();

  INT m_nState = PageIdle;
  std::vector<std::unique_ptr<CJSErrorInfo>> m_arrErrors;
  std::vector<std::unique_ptr<CJSErrorInfo>> m_arrLogs;
};

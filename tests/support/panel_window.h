// A panel made the way the band makes it, in a parent window of the test's thread, with a
// page record of the thread that the test fills.
#pragma once

#include <memory>

#include "addon/module/module_helpers.h"
#include "addon/module/page_info.h"
#include "addon/panel/dialog_panel_info.h"
#include "tests/support/resource_module_scope.h"

namespace ombrix::test {

class PanelWindow {
 public:
  PanelWindow();
  ~PanelWindow();
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  bool ok() const { return m_panel && m_panel->GetSafeHwnd(); }
  CDialogPanelInfo& panel() { return *m_panel; }
  HWND parent() const { return m_parent; }
  CJSPageInfo& page() { return m_page; }
  // Files a console entry of the level with the text in the page record.
  void Log(int level, const std::u16string& text);
  // Dispatches what is queued for this thread (posted answers, pictures' messages).
  static void Pump();

 private:
  ResourceModuleScope m_resources{GetAddonModule()};
  HWND m_parent = nullptr;
  CJSPageInfo m_page;
  std::unique_ptr<CDialogPanelInfo> m_panel;
};

}  // namespace ombrix::test

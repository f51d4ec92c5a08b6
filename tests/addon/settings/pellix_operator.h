// What the tests of the dialog base classes share: a dialog and a page over the test
// program's templates, and an operator that finds the dialogs of a caption.
#pragma once

#include <vector>

#include "platform/controls/button_control.h"
#include "platform/framework/property_sheet.h"
#include "platform/user/automation.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"
#include "addon/settings/dialog_pellix.h"

namespace ombrix::test {

// Template 500: a check box (600) bound by data exchange and OK; OK ends the run with 42.
class CTestPellixDialog : public CDialogPellix {
 public:
  CTestPellixDialog() : CDialogPellix(500, nullptr) {}
  int m_nOption = 0;
  void DoDataExchange(CDataExchange* exchange) override { DDX_Check(exchange, 600, m_nOption); }
  void OnOK() override {
    UpdateData(TRUE);
    EndDialog(42);
  }
};

class CTestPage : public CPropertyPage {
 public:
  CTestPage() : CPropertyPage(501) {}
  bool m_bApplied = false;
  BOOL OnApply() override {
    m_bApplied = true;
    return TRUE;
  }
};

struct DialogSighting {
  HWND window;
  bool visible;
};

// The "#32770" windows of the caption, as they are now.
inline std::vector<DialogSighting> DialogsTitled(const char16_t* caption) {
  struct Search {
    const char16_t* caption;
    std::vector<DialogSighting> found;
  } search{caption, {}};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<Search*>(parameter);
        WCHAR name[64] = {}, text[64] = {};
        GetClassNameW(window, name, 64);
        InternalGetWindowText(window, text, 64);
        if (std::u16string(name) == u"#32770" && std::u16string(text) == s->caption)
          s->found.push_back({window, IsWindowVisible(window) != FALSE});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits (bounded, generously for a loaded machine) for a visible dialog of the caption.
inline HWND WaitForVisibleDialog(const char16_t* caption) {
  return automation::WaitForWindow(automation::WindowQuery::OfClass(u"#32770").WithText(caption), 30000);
}

}  // namespace ombrix::test

// CDialogPanelNotifier: the light-yellow bar at the top of the page area that shows the
// numbers of errors and console entries of the page; a click on the counts opens the panel,
// the close button hides the bar. Created hidden from dialog template 4000 by its owner, the
// browser helper object, and shown by the owner's slide-in.
#pragma once

#include <string>

#include "addon/format/image_list_ex.h"
#include "addon/panel/hover_button.h"
#include "addon/panel/notifier_status_line.h"
#include "addon/panel/rich_edit_notify.h"
#include "platform/base/types.h"
#include "platform/controls/notify.h"

class CBHOIEInstance;

inline constexpr int kNotifierTemplate = 4000;
inline constexpr int kNotifierCloseButton = 4010;
inline constexpr int kNotifierStatusLine = 4011;
inline constexpr int kNotifierProductToolbar = 105;
inline constexpr COLORREF kNotifierBackground = 0xE1FFFF;
// The product button's normal, hot and disabled image strips.
inline constexpr UINT kNotifierProductImages[] = {4002, 4003, 4004};

class CDialogPanelNotifier {
 public:
  CDialogPanelNotifier() = default;
  ~CDialogPanelNotifier();
  CDialogPanelNotifier(const CDialogPanelNotifier&) = delete;
  CDialogPanelNotifier& operator=(const CDialogPanelNotifier&) = delete;

  // Creates the hidden bar from its template; false when the window cannot be made.
  bool Create(HWND parent);
  void DestroyWindow();
  HWND GetSafeHwnd() const { return m_hWnd; }

  void SetOwner(CBHOIEInstance* owner) { m_pOwner = owner; }
  void SetReparented(bool reparented) { m_bReparented = reparented; }
  bool IsReparented() const { return m_bReparented; }

  // Shows the counts; slides a visible bar out when both are zero.
  void SetCounts(int errors, int logs);
  void SlideOut();
  // The line as the status text shows it.
  const std::u16string& StatusText() const { return m_status.text; }
  const NotifierStatusLine& StatusLine() const { return m_status; }

 private:
  static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnInitDialog();
  bool CreateProductToolbar();
  void SetProductImages();
  void Layout();
  void OnAddEntry(LPARAM entry);
  void OnLinkClicked();
  // The product button's drop-down: the product menu, and the address it gives opened here.
  INT_PTR OnNotify(const NMHDR* header);
  INT_PTR OnControlColor(HDC dc);
  void ShowStatusLine(const NotifierStatusLine& line);

  HWND m_hWnd = nullptr;
  CBHOIEInstance* m_pOwner = nullptr;
  HWND m_hToolbar = nullptr;
  // Normal, hot and disabled images; the toolbar uses them but does not own them.
  CImageListEx m_productImages[3];
  HBRUSH m_hBackground = nullptr;
  CRichEditNotify m_statusLine;
  CHoverButton m_closeButton;
  bool m_bReparented = false;
  NotifierStatusLine m_status;
  bool m_statusShown = false;  // m_status is what the status line shows
};

// CWnd: a C++ object attached to a window. Its window procedure routes every message through
// the class's message map (WindowProc → OnWndMsg → map entry, WM_COMMAND through OnCommand,
// WM_NOTIFY through OnNotify) and otherwise to the window's previous procedure. Create and
// CreateEx attach the object before the window's first message; a window created elsewhere is
// taken over with SubclassWindow. After WM_NCDESTROY the object is detached and PostNcDestroy
// runs (where an object that deletes itself does so).
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/framework/cmd_target.h"
#include "platform/framework/geometry.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

class CDC;

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  // Destroys a window still attached (when called on its thread); a window that outlives the
  // object gets its previous procedure back.
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object attached to the window, or nullptr.
  static CWnd* FromHandlePermanent(HWND hwnd);
  // The attached object, or a temporary one owned by the calling thread that stays valid
  // until the window goes (nullptr for a null handle).
  static CWnd* FromHandle(HWND hwnd);

  // Ties the object to the window without touching its procedure.
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Attaches and routes the window's messages through this object.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // A null class name stands for the framework's own window class.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      LPVOID param = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs when the object is attached: by SubclassWindow, and by Create/CreateEx before the
  // window's first message (IsAttachingAtCreation tells which).
  virtual void PreSubclassWindow() {}
  virtual void PostNcDestroy() {}
  // The default handling of the message being handled now.
  LRESULT Default();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) const;
  void MoveWindow(const RECT& rect, BOOL repaint = TRUE) const;
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) const;
  void GetClientRect(LPRECT rect) const;
  void GetWindowRect(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const;
  void ClientToScreen(LPPOINT point) const;
  void SetWindowText(LPCWSTR text) const { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(std::u16string& text) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  CWnd* SetFocus() const;
  static CWnd* GetFocus();
  CWnd* GetParent() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) const;
  void Invalidate(BOOL erase = TRUE) const;
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE) const;
  void UpdateWindow() const;
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD)) const;
  BOOL KillTimer(UINT_PTR id) const;
  CWnd* SetCapture() const;

  // Default handlers for the ON_WM_* entries: each hands the message to Default().
  int OnCreate(LPCREATESTRUCTW createStruct);
  void OnDestroy();
  void OnNcDestroy();
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnShowWindow(BOOL show, UINT status);
  void OnSetFocus(CWnd* oldWnd);
  void OnKillFocus(CWnd* newWnd);
  void OnMouseMove(UINT flags, CPoint point);
  // TRUE when the cursor was chosen (window under the mouse, hit-test code, mouse message).
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  // Of the WM_CTLCOLOR* messages (ON_WM_CTLCOLOR, ctl_color.h).
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnMouseHover(UINT flags, CPoint point);
  void OnMouseLeave();
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT character, UINT repeat, UINT flags);

 protected:
  // True while Create/CreateEx attaches the object, before the window has had any message.
  static bool IsAttachingAtCreation();

  WNDPROC m_pfnSuper = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The window procedure of every window attached through the framework.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace ombrix::framework {

template <auto Member>
LRESULT CreateThunk(CCmdTarget* target, WPARAM, LPARAM lParam) {
  return (Target<Member>(target)->*Member)(reinterpret_cast<LPCREATESTRUCTW>(lParam));
}
template <auto Member>
LRESULT SizeThunk(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  (Target<Member>(target)->*Member)(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)),
                                    HIWORD(static_cast<DWORD_PTR>(lParam)));
  return 0;
}
template <auto Member>
LRESULT MoveThunk(CCmdTarget* target, WPARAM, LPARAM lParam) {
  CPoint point(lParam);
  (Target<Member>(target)->*Member)(point.x, point.y);
  return 0;
}
template <auto Member>
LRESULT MouseThunk(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  (Target<Member>(target)->*Member)(static_cast<UINT>(wParam), CPoint(lParam));
  return 0;
}
template <auto Member>
LRESULT SetCursorThunk(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  auto bits = static_cast<DWORD_PTR>(lParam);
  return (Target<Member>(target)->*Member)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(bits), HIWORD(bits));
}
template <auto Member>
LRESULT TimerThunk(CCmdTarget* target, WPARAM wParam, LPARAM) {
  (Target<Member>(target)->*Member)(static_cast<UINT_PTR>(wParam));
  return 0;
}
template <auto Member>
LRESULT ShowThunk(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  (Target<Member>(target)->*Member)(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
  return 0;
}
template <auto Member>
LRESULT FocusThunk(CCmdTarget* target, WPARAM wParam, LPARAM) {
  (Target<Member>(target)->*Member)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
  return 0;
}
template <auto Member>
LRESULT KeyThunk(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  auto bits = static_cast<DWORD_PTR>(lParam);
  (Target<Member>(target)->*Member)(static_cast<UINT>(wParam), LOWORD(bits), HIWORD(bits));
  return 0;
}

}  // namespace ombrix::framework

#define OMBRIX_ON_WM(message, thunk, memberFxn) {message, 0, 0, 0, &ombrix::framework::thunk<&ThisClass::memberFxn>},
#define ON_WM_CREATE() OMBRIX_ON_WM(WM_CREATE, CreateThunk, OnCreate)
#define ON_WM_DESTROY() OMBRIX_ON_WM(WM_DESTROY, CommandThunk, OnDestroy)
#define ON_WM_CLOSE() OMBRIX_ON_WM(WM_CLOSE, CommandThunk, OnClose)
#define ON_WM_SIZE() OMBRIX_ON_WM(WM_SIZE, SizeThunk, OnSize)
#define ON_WM_MOVE() OMBRIX_ON_WM(WM_MOVE, MoveThunk, OnMove)
#define ON_WM_PAINT() OMBRIX_ON_WM(WM_PAINT, CommandThunk, OnPaint)
#define ON_WM_TIMER() OMBRIX_ON_WM(WM_TIMER, TimerThunk, OnTimer)
#define ON_WM_SHOWWINDOW() OMBRIX_ON_WM(WM_SHOWWINDOW, ShowThunk, OnShowWindow)
#define ON_WM_SETFOCUS() OMBRIX_ON_WM(WM_SETFOCUS, FocusThunk, OnSetFocus)
#define ON_WM_KILLFOCUS() OMBRIX_ON_WM(WM_KILLFOCUS, FocusThunk, OnKillFocus)
#define ON_WM_MOUSEMOVE() OMBRIX_ON_WM(WM_MOUSEMOVE, MouseThunk, OnMouseMove)
#define ON_WM_SETCURSOR() OMBRIX_ON_WM(WM_SETCURSOR, SetCursorThunk, OnSetCursor)
#define ON_WM_LBUTTONDOWN() OMBRIX_ON_WM(WM_LBUTTONDOWN, MouseThunk, OnLButtonDown)
#define ON_WM_LBUTTONUP() OMBRIX_ON_WM(WM_LBUTTONUP, MouseThunk, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() OMBRIX_ON_WM(WM_LBUTTONDBLCLK, MouseThunk, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() OMBRIX_ON_WM(WM_RBUTTONDOWN, MouseThunk, OnRButtonDown)
#define ON_WM_RBUTTONUP() OMBRIX_ON_WM(WM_RBUTTONUP, MouseThunk, OnRButtonUp)
#define ON_WM_MOUSEHOVER() OMBRIX_ON_WM(WM_MOUSEHOVER, MouseThunk, OnMouseHover)
#define ON_WM_MOUSELEAVE() OMBRIX_ON_WM(WM_MOUSELEAVE, CommandThunk, OnMouseLeave)
#define ON_WM_KEYDOWN() OMBRIX_ON_WM(WM_KEYDOWN, KeyThunk, OnKeyDown)
#define ON_WM_CHAR() OMBRIX_ON_WM(WM_CHAR, KeyThunk, OnChar)

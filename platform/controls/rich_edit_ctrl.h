// CRichEditCtrl: the framework's thin class over a rich edit; each method is the message it
// stands for.
#pragma once

#include "platform/controls/rich_edit.h"
#include "platform/framework/wnd.h"

// Gives typed methods over a rich edit window, packing arguments into message parameters and
// casting the results back. It keeps no state of its own: text, selection and layout live in the
// control, so a getter tells only what holds at the time of the call. Structures are passed as
// pointers to locals, which works because SendMessage returns only after the message has been
// handled.
class CRichEditCtrl : public CWnd {
 public:
  void SetSel(LONG start, LONG end) {
    CHARRANGE range{start, end};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  }
  void GetSel(LONG& start, LONG& end) const {
    CHARRANGE range;
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    start = range.cpMin;
    end = range.cpMax;
  }
  // An empty selection makes this an insertion at the caret.
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
  // The selected text into buffer (Windows-1252 bytes for "RichEdit20A"); answers its length.
  LONG GetSelText(LPSTR buffer) const { return static_cast<LONG>(SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer))); }
  // A nonzero system selects the system window colour, and color is then ignored.
  COLORREF SetBackgroundColor(BOOL system, COLORREF color) { return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, system, static_cast<LPARAM>(color))); }
  BOOL SetSelectionCharFormat(CHARFORMAT2W& format) { return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format))); }
  BOOL SetDefaultCharFormat(CHARFORMAT2W& format) { return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format))); }
  void LimitText(LONG limit = 0) { SendMessage(EM_EXLIMITTEXT, 0, limit); }
  UINT SetOptions(WORD operation, DWORD options) { return static_cast<UINT>(SendMessage(EM_SETOPTIONS, operation, static_cast<LPARAM>(options))); }
  BOOL SetTargetDevice(HDC dc, LONG lineWidth) { return static_cast<BOOL>(SendMessage(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(dc), lineWidth)); }
  // The default -1 asks for the line holding the caret; the cast widens it to a WPARAM with all
  // bits set.
  int LineIndex(int line = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
  LONG LineFromChar(LONG position) const { return static_cast<LONG>(SendMessage(EM_EXLINEFROMCHAR, 0, position)); }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  // The message takes the horizontal amount first, so the two arguments swap places here.
  BOOL LineScroll(int lines, int chars = 0) { return static_cast<BOOL>(SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines)); }
  void GetRect(LPRECT rect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
  void SetRectNP(const RECT* rect) { SendMessage(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(rect)); }
  // The rich edit form of the message writes the point through wParam, so coordinates are not cut
  // to 16 bits as in a packed result.
  CPoint PosFromChar(UINT position) const {
    POINTL point;
    SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), static_cast<LPARAM>(position));
    return CPoint(point.x, point.y);
  }
  int CharFromPos(CPoint point) const {
    POINTL at{point.x, point.y};
    return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at)));
  }
  // The message answers zero on success, so the comparison turns that into TRUE.
  BOOL SetAutoURLDetect(BOOL enable = TRUE) { return SendMessage(EM_AUTOURLDETECT, enable) == 0; }
};

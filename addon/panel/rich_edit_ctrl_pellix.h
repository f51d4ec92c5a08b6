// CRichEditCtrlPellix: the panel's source and console views. A rich edit with a context menu
// (Copy, Select All, Word Wrap, Show Lines), a word-wrap switch and a gutter of line numbers
// that counts lines as if the text were not wrapped; for that it keeps the plain text in a
// hidden child rich edit that never wraps (the shadow), refreshed by SetRtfText only.
#pragma once

#include <memory>
#include <string>

#include "platform/controls/rich_edit_ctrl.h"
#include "platform/framework/gdi_objects.h"

class CRichEditCtrlPellix : public CRichEditCtrl {
 public:
  CRichEditCtrlPellix() = default;

  // Remembers the font (it also draws the line numbers) and sends WM_SETFONT with redraw.
  void SetFont(CFont* font);
  // Wraps at the window edge, or not at all.
  void SetWordWrap(bool on);
  // Shows or hides the gutter and redraws at once.
  void ShowLines(bool on);
  // Sets the content ("{\rtf" text as rich text), refreshes the shadow and, with lines
  // shown, the gutter.
  void SetRtfText(const std::u16string& text);
  // The start of a line of the text as if it were not wrapped (counted in the shadow when
  // wrapping, else in the control).
  int LineIndex(int line) const;
  // How many lines fit in the client area.
  int VisibleLineCount() const;
  // Whether the Word Wrap and Show Lines items of the context menu can be used.
  void EnableMenuSwitches(bool wordWrap, bool showLines);

  bool IsWordWrap() const { return m_bWordWrap; }
  bool IsShowLines() const { return m_bShowLines; }
  // The digits the gutter was last sized for; 0 without a gutter.
  int GutterDigits() const { return m_nGutterDigits; }
  // nullptr when the shadow could not be created.
  const CRichEditCtrl* Shadow() const { return m_pShadow.get(); }

  void PreSubclassWindow() override;
  int OnCreate(LPCREATESTRUCTW createStruct);
  void OnDestroy();
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnRButtonUp(UINT flags, CPoint point);

 private:
  void SetUp();
  void RefreshShadow();
  void UpdateGutter();
  void RedrawNow();
  void PaintLineNumbers();
  HFONT NumberFont() const;
  void RunContextMenu(CPoint point);

  bool m_bWordWrap = false;
  bool m_bShowLines = false;
  int m_nGutterDigits = 0;
  bool m_bFormatRectSet = false;  // the formatting rectangle is the gutter's, not the default
  CFont* m_pFont = nullptr;
  std::unique_ptr<CRichEditCtrl> m_pShadow;
  bool m_bWordWrapEnabled = true;
  bool m_bShowLinesEnabled = true;

  DECLARE_MESSAGE_MAP()
};

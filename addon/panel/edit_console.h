// CEditConsole: the panel's one-line input, with a green prompt arrow (bitmap 4008) at its
// left in a static child; the left margin leaves room for it. The edit paints over the arrow,
// so the arrow is redrawn after every paint and every change of the text.
#pragma once

#include "platform/framework/controls.h"
#include "platform/framework/gdi_objects.h"

inline constexpr UINT kPromptBitmap = 4008;
inline constexpr UINT kPromptId = 0xFFFF;

class CEditConsole : public CEdit {
 public:
  CEditConsole() = default;

  void PreSubclassWindow() override;
  int OnCreate(LPCREATESTRUCTW createStruct);
  void OnPaint();
  // At once: invalidate, erase, update now. Also run on the control's EN_CHANGE.
  void RedrawPrompt();

  const CStatic& Prompt() const { return m_wndPrompt; }

 private:
  void SetUp();

  CStatic m_wndPrompt;
  CBitmap m_bmpPrompt;

  DECLARE_MESSAGE_MAP()
};

// CHoverButton: an owner-drawn button showing one of three frames of a bitmap: pressed,
// hovered, or normal. Hover and leave are tracked with _TrackMouseEvent.
#pragma once

#include "platform/framework/controls.h"

class CHoverButton : public CBitmapButton {
 public:
  // Loads the three frames side by side (grey shades mapped to the 3D colours) and sizes the
  // button to one frame without moving it.
  BOOL LoadFrames(UINT bitmapId);
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  bool IsHovered() const { return m_bHover; }

  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseHover(UINT flags, CPoint point);
  void OnMouseLeave();

 private:
  bool m_bHover = false;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;
  CBitmap m_image;
  bool m_bTracking = false;

  DECLARE_MESSAGE_MAP()
};

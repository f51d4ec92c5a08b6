// The frame of the horizontal Explorer bar along the bottom of a browser window: a top edge
// that the user drags to change the bar's height, a caption strip with the band's title and
// a close box, and below them the client window that the band site answers as its window
// (the band puts its own window there, and the bar keeps that window filling it).
#pragma once

#include <functional>
#include <string>

#include "platform/base/types.h"

namespace ombrix::host {

class ExplorerBar {
 public:
  struct Events {
    std::function<void()> close;          // the close box was clicked
    std::function<void(int)> dragHeight;  // the top edge was dragged: the height asked for
  };

  static constexpr int kEdge = 5;      // the draggable top edge
  static constexpr int kCaption = 18;  // the caption strip under it
  static constexpr int kFrame = kEdge + kCaption;

  // Creates the bar's windows as children of frame, with no band yet.
  ExplorerBar(HWND frame, Events events);
  ~ExplorerBar();
  ExplorerBar(const ExplorerBar&) = delete;
  ExplorerBar& operator=(const ExplorerBar&) = delete;

  HWND window() const { return m_window; }
  HWND client() const { return m_client; }
  // The band's window fills the client from now on (null: none).
  void SetBand(HWND bandWindow, std::u16string title);
  const std::u16string& title() const { return m_title; }
  // Where the close box is, in the bar's client coordinates.
  RECT CloseBox() const;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  void Paint();
  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  bool OnSetCursor();

  HWND m_window = nullptr;
  HWND m_client = nullptr;
  HWND m_band = nullptr;
  std::u16string m_title;
  Events m_events;
  bool m_dragging = false;
  int m_dragStartY = 0;       // screen y where the drag began
  int m_dragStartHeight = 0;  // the bar's height then
};

}  // namespace ombrix::host

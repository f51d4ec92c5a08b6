/*
 * Wraps device contexts according to how they must be given back. Memory DCs are marked m_owned
 * and go through DeleteDC, while paint and client DCs are returned to their window by their own
 * destructors. FromHandle lends out a wrapper that its caller must not delete.
 */
#include "platform/framework/dc.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/framework/wnd.h"
#include "platform/gdi/objects.h"

namespace {

// Temporary objects for handles, one per handle and thread, kept until the thread ends.
CDC* Temporary(HDC dc) {
  thread_local std::map<HDC, std::unique_ptr<CDC>> temporaries;
  // Repeated calls for one handle give the same object, and its address stays put as the map
  // grows.
  auto& slot = temporaries[dc];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->m_hDC = dc;
  }
  return slot.get();
}

}  // namespace

CDC::~CDC() {
  if (m_owned) DeleteDC();
}

CDC* CDC::FromHandle(HDC dc) { return dc ? Temporary(dc) : nullptr; }

BOOL CDC::Attach(HDC dc) {
  // A handle already held is not replaced; Detach it first.
  if (!dc || m_hDC) return FALSE;
  m_hDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  // Ownership leaves with the handle, so the caller now has to release it.
  m_owned = false;
  return std::exchange(m_hDC, nullptr);
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (m_hDC) return FALSE;
  // Without a source DC, the new one is compatible with the screen.
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  m_owned = m_hDC != nullptr;
  return m_owned;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC || !m_owned) return FALSE;
  m_owned = false;
  return ::DeleteDC(std::exchange(m_hDC, nullptr));
}

CGdiObject* CDC::SelectStockObject(int index) {
  ::SelectObject(m_hDC, GetStockObject(index));
  return nullptr;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(m_hDC, rect, brush);
  ::DeleteObject(brush);
}

POINT CDC::MoveTo(int x, int y) {
  POINT previous{};
  ::MoveToEx(m_hDC, x, y, &previous);
  return previous;
}

SIZE CDC::GetTextExtent(const std::u16string& text) const {
  SIZE size{};
  ::GetTextExtentPoint32W(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// BeginPaint also validates the update region, so this belongs in the handling of WM_PAINT.
CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  m_hDC = nullptr;
}

// A null window gives the DC of the whole screen; m_hWnd is kept because ReleaseDC needs the same
// window.
CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { m_hDC = ::GetDC(m_hWnd); }
CClientDC::~CClientDC() {
  ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}

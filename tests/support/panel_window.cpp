/*
 * Sets up a panel with its parent window and page record on the calling thread, and takes them
 * down in reverse. Construction, use and destruction belong on one thread, because the COM
 * apartment, the windows and the table entry are all tied to it.
 */
#include "tests/support/panel_window.h"

#include "addon/module/module_helpers.h"
#include "addon/module/thread_tables.h"
#include "platform/base/thread.h"
#include "platform/com/apartment.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "tests/support/queued_messages.h"

namespace ombrix::test {

PanelWindow::PanelWindow() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  m_parent = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 300, nullptr, nullptr,
                             nullptr, nullptr);
  g_mapThreadPageInfo.SetAt(GetCurrentThreadId(), &m_page);
  m_panel = std::make_unique<CDialogPanelInfo>(CWnd::FromHandle(m_parent));
  // On failure the panel object stays without a window, and ok() answers false.
  if (!m_panel->Create(kPanelTemplate, CWnd::FromHandle(m_parent))) return;
  RECT client{};
  GetClientRect(m_parent, &client);
  m_panel->MoveWindow(client);
  m_panel->ShowWindow(SW_SHOW);
}

PanelWindow::~PanelWindow() {
  // The panel goes first, while its page record and parent still exist. Pump then dispatches what
  // the destruction left queued, before COM is closed.
  m_panel.reset();
  g_mapThreadPageInfo.RemoveKey(GetCurrentThreadId());
  DestroyWindow(m_parent);
  Pump();
  CoUninitialize();
}

void PanelWindow::Log(int level, const std::u16string& text) {
  auto entry = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ConsoleEntry{level});
  entry->m_strText = text;
  m_page.Add(std::move(entry));
}

void PanelWindow::Pump() { DispatchQueued(); }

}  // namespace ombrix::test

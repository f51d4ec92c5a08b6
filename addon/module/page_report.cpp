/*
 * Builds a text or JSON description of what is recorded for one browser window, found by its
 * thread id. Two thread tables supply the sources: one leads to the notifier window and its status
 * text, the other to the page record with its console entries and errors. Either source may be
 * absent, and its part of the report is then empty. The exported function hands the result to
 * callers that bring their own buffer.
 */
#include "addon/module/page_report.h"

#include <cstdio>
#include <cstring>

#include "platform/base/json_text.h"
#include "addon/module/page_info.h"
#include "addon/module/thread_tables.h"
#include "addon/panel/dialog_panel_notifier.h"
#include "platform/base/text_conversion.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"

namespace {

using ombrix::JsonString;

constexpr const char* kLevelNames[] = {"", "log", "debug", "info", "warn", "error", "assert", "timer", "count", "xml"};

// Levels 1 to 9 index the table: 5 gives "error". Others, such as 0 or 12, appear as their number.
std::string LevelName(int level) { return level >= 1 && level <= 9 ? kLevelNames[level] : std::to_string(level); }

std::u16string NotifierText(DWORD threadId) {
  HWND window = nullptr;
  // An entry whose window no longer exists counts as none; its data must not be read.
  if (!g_mapThreadNotifier.Lookup(threadId, window) || !IsWindow(window)) return {};
  auto* notifier = reinterpret_cast<const CDialogPanelNotifier*>(GetWindowLongPtrW(window, DWLP_USER));
  return notifier ? notifier->StatusText() : std::u16string();
}

// The result is borrowed from the table, not owned; null when the thread has no page record.
CJSPageInfo* PageOf(DWORD threadId) {
  CJSPageInfo* page = nullptr;
  return g_mapThreadPageInfo.Lookup(threadId, page) ? page : nullptr;
}

std::string TextReport(DWORD threadId) {
  std::string out = ombrix::WideToUtf8(NotifierText(threadId)) + "\n";
  CJSPageInfo* page = PageOf(threadId);
  if (!page) return out;
  for (const auto& entry : page->m_arrLogs)
    out += "[" + LevelName(entry->m_nLevel) + "] " + ombrix::WideToUtf8(entry->m_strText) + "\n";
  for (const auto& error : page->m_arrErrors) {
    out += "error: " + ombrix::WideToUtf8(error->m_strDescription) + " (" + ombrix::WideToUtf8(error->m_strErrorSource) +
           ")\n";
    for (const CJSErrorInfo* frame = error.get(); frame; frame = frame->m_pNext.get())
      out += "  " + ombrix::WideToUtf8(frame->m_strFileName) + " (line " + std::to_string(frame->m_nLine + 1) + ") " +
             ombrix::WideToUtf8(frame->m_strText) + "\n";
  }
  return out;
}

std::string Frame(const CJSErrorInfo& frame) {
  return "{\"text\": " + JsonString(frame.m_strText) + ", \"file\": " + JsonString(frame.m_strFileName) +
         ", \"url\": " + JsonString(frame.m_strUrl) + ", \"line\": " + std::to_string(frame.m_nLine + 1) +
         ", \"column\": " + std::to_string(frame.m_nColumn + 1) + "}";
}

std::string Error(const CJSErrorInfo& head) {
  std::string frames;
  for (const CJSErrorInfo* frame = &head; frame; frame = frame->m_pNext.get())
    frames += (frames.empty() ? "" : ", ") + Frame(*frame);
  return "{\"kind\": " + std::to_string(head.m_nKind) + ", \"description\": " + JsonString(head.m_strDescription) +
         ", \"source\": " + JsonString(head.m_strErrorSource) + ", \"frames\": [" + frames + "]}";
}

std::string JsonReport(DWORD threadId) {
  std::string console;
  std::string errors;
  if (CJSPageInfo* page = PageOf(threadId)) {
    // A comma goes in front of every element but the first, which finds the list still empty.
    for (const auto& entry : page->m_arrLogs)
      console += (console.empty() ? "" : ", ") + ("{\"level\": " + std::to_string(entry->m_nLevel) +
                                                   ", \"text\": " + JsonString(entry->m_strText) + "}");
    for (const auto& error : page->m_arrErrors) errors += (errors.empty() ? "" : ", ") + Error(*error);
  }
  return "{\"notifier\": " + JsonString(NotifierText(threadId)) + ", \"console\": [" + console + "], \"errors\": [" +
         errors + "]}";
}

}  // namespace

std::string DescribePage(DWORD threadId, bool json) { return json ? JsonReport(threadId) : TextReport(threadId); }

extern "C" int OmbrixDescribePage(DWORD threadId, int json, char* buffer, int capacity, int* busy) {
  if (busy) {
    // A thread without a page record is reported as not busy.
    CJSPageInfo* page = PageOf(threadId);
    *busy = page && page->m_nState != PageIdle;
  }
  const std::string text = DescribePage(threadId, json != 0);
  const int needed = static_cast<int>(text.size()) + 1;
  // All or nothing: for 40 bytes of text needed is 41, and a buffer of 40 is left untouched. The
  // text is built anew at each call, so a second call may need more than the first one said.
  if (buffer && capacity >= needed) std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
  return needed;
}

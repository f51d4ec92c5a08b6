/*
 * Builds, deep-copies and frees the linked records that carry console entries and error frames.
 * Clone and the destructor both walk m_pNext in a loop, so the length of a chain does not cost
 * stack space.
 */
#include "addon/console/js_error_info.h"

CJSErrorInfo::CJSErrorInfo(ConsoleEntry entry) : m_nKind(KindConsole), m_nLevel(entry.level) {}

CJSErrorInfo::CJSErrorInfo(ErrorFrame frame) : m_nKind(frame.kind), m_nLevel(0) {}

CJSErrorInfo::~CJSErrorInfo() {
  // Unlink the chain first and free it in a loop: a deep call stack must not recurse.
  std::unique_ptr<CJSErrorInfo> next = std::move(m_pNext);
  while (next) next = std::move(next->m_pNext);
}

std::unique_ptr<CJSErrorInfo> CJSErrorInfo::Clone() const {
  std::unique_ptr<CJSErrorInfo> head;
  // tail is the address of the link that takes the next copy: head at first, then the m_pNext of
  // the copy just stored, which keeps the order.
  std::unique_ptr<CJSErrorInfo>* tail = &head;
  for (const CJSErrorInfo* source = this; source; source = source->m_pNext.get()) {
    // This constructor accepts a console kind too, but sets the level to 0, so m_nLevel must be
    // copied separately.
    auto copy = std::make_unique<CJSErrorInfo>(ErrorFrame{source->m_nKind});
    copy->m_strSourceText = source->m_strSourceText;
    copy->m_strDescription = source->m_strDescription;
    copy->m_strErrorSource = source->m_strErrorSource;
    copy->m_strText = source->m_strText;
    copy->m_strTitle = source->m_strTitle;
    copy->m_strFileName = source->m_strFileName;
    copy->m_strUrl = source->m_strUrl;
    copy->m_nPosition = source->m_nPosition;
    copy->m_nLine = source->m_nLine;
    copy->m_nColumn = source->m_nColumn;
    copy->m_nLength = source->m_nLength;
    copy->m_nLevel = source->m_nLevel;
    copy->m_bShown = source->m_bShown;
    *tail = std::move(copy);
    tail = &(*tail)->m_pNext;
  }
  return head;
}

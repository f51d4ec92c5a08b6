/*
 * Files entries by kind into the page record's two lists and empties those lists from the back.
 */
#include "addon/module/page_info.h"

namespace {

// Pops one at a time because clearing a vector promises no order of destruction.
void DeleteLastFirst(std::vector<std::unique_ptr<CJSErrorInfo>>& entries) {
  while (!entries.empty()) entries.pop_back();
}

}  // namespace

void CJSPageInfo::Add(std::unique_ptr<CJSErrorInfo> entry) {
  if (!entry) return;
  auto& list = entry->m_nKind == KindConsole ? m_arrLogs : m_arrErrors;
  list.push_back(std::move(entry));
}

void CJSPageInfo::DeleteEntries() {
  DeleteLastFirst(m_arrErrors);
  DeleteLastFirst(m_arrLogs);
}

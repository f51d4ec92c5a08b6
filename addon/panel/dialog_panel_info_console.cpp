// The panel's console view: console entries and evaluation pairs appended as pieces of rich
// text, with level icons and separator lines as pictures between them.
#include <iterator>
#include <memory>
#include <string>

#include "addon/console/js_error_info.h"
#include "addon/format/image_data_object.h"
#include "addon/format/source_highlighter.h"
#include "addon/module/evaluate_expression_data.h"
#include "addon/module/page_info.h"
#include "addon/panel/console_rtf.h"
#include "addon/panel/dialog_panel_info.h"
#include "platform/framework/ole_exception.h"

namespace {

constexpr UINT kSeparatorBitmap = 4012;

}  // namespace

void CDialogPanelInfo::AppendConsolePiece(const std::u16string& rtf) {
  if (m_bConsoleFull) return;
  const LONG end = m_wndConsole.GetWindowTextLength();
  m_wndConsole.SetSel(end, end);
  m_wndConsole.ReplaceSel(rtf.c_str());
  m_bConsoleFull = m_wndConsole.GetWindowTextLength() == end;
}

void CDialogPanelInfo::InsertBitmap(UINT bitmapId) {
  if (m_bConsoleFull) return;
  CBitmap& bitmap = m_mapPictures[bitmapId];
  if (!bitmap.GetSafeHandle() && !bitmap.LoadBitmap(bitmapId)) return;
  IRichEditOle* ole = nullptr;
  m_wndConsole.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
  if (ole == nullptr) return;
  try {
    InsertBitmapIntoRichEdit(ole, bitmap);
  } catch (const COleException&) {
    // A picture that cannot be made is left out; the text goes on.
  }
  ole->Release();
}

void CDialogPanelInfo::AppendSeparator() { InsertBitmap(kSeparatorBitmap); }

void CDialogPanelInfo::AppendNewConsoleEntries(CJSPageInfo* page) {
  if (page == nullptr) return;
  // Entries are only appended and each refresh prints all that are new, so the printed ones
  // are the start of the list: the new ones follow the last printed one. Looking from the end
  // keeps a refresh proportional to what it prints.
  const auto& logs = page->m_arrLogs;
  auto first = logs.end();
  while (first != logs.begin() && !(*std::prev(first))->m_bShown) --first;
  for (auto entry = first; entry != logs.end(); ++entry) PrintConsoleEntry(**entry);
}

void CDialogPanelInfo::EmptyInputLine() {
  // An empty line stays as it is: setting it again would only repaint its prompt.
  if (m_wndInput.GetWindowTextLength() > 0) m_wndInput.SetWindowText(u"");
}

void CDialogPanelInfo::PrintConsoleEntry(CJSErrorInfo& entry) {
  ++m_nConsoleCount;
  EmptyInputLine();
  entry.m_bShown = true;
  if (m_bConsoleFull) return;  // the view would refuse every piece and picture
  AppendConsolePiece(ConsoleHeadingRtf(m_wndConsole.GetWindowTextLength(), m_nConsoleCount));
  InsertBitmap(ConsoleLevelIcon(entry.m_nLevel));
  std::u16string body;
  if (entry.m_nLevel == LevelXml)
    FormatSourceRtf(entry.m_strText.c_str(), SourceFormat::Html, body);
  else
    body = ConsoleBodyRtf(entry.m_nLevel, entry.m_strText);
  AppendConsolePiece(body);
  AppendSeparator();
}

LRESULT CDialogPanelInfo::OnEvaluationDoneMessage(WPARAM wParam, LPARAM) {
  OnEvaluationDone(reinterpret_cast<CEvaluateExpressionData*>(wParam));
  return 0;
}

void CDialogPanelInfo::OnEvaluationDone(CEvaluateExpressionData* record) {
  const std::unique_ptr<CEvaluateExpressionData> owned(record);
  if (owned && owned->m_nStatus == EvalDone) {
    ++m_nEvalCount;
    AppendConsolePiece(EvaluationPairRtf(m_wndConsole.GetWindowTextLength(), m_nEvalCount, owned->m_strExpression,
                                         owned->m_strResult));
    EmptyInputLine();
    AppendSeparator();
  }
  // The line was disabled when the expression was sent, whatever came back.
  m_wndInput.EnableWindow(TRUE);
  m_wndInput.SetFocus();
}

void CDialogPanelInfo::ClearConsole() {
  m_wndConsole.SetWindowText(u"");
  m_bConsoleFull = false;
}

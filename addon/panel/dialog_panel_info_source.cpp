// The panel's Source mode: the error tree with the copies of the page's errors, the source
// view with an error's line marked, and the document list of the page, its frames and
// their scripts.
#include "addon/panel/dialog_panel_info.h"

#include <memory>

#include "addon/console/js_error_info.h"
#include "addon/format/source_highlighter.h"
#include "addon/module/page_info.h"
#include "addon/panel/document_collection.h"
#include "addon/panel/document_entry.h"
#include "addon/panel/error_location.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/tree_view.h"
#include "platform/user/messages.h"
#include "platform/user/window_position.h"

namespace {

constexpr int kImageCollapsed = 0;
constexpr int kImageExpanded = 1;
constexpr int kImageLeaf = 2;
constexpr char16_t kWaitingEntry[] = u"<---- Select a document to view the source -->";
constexpr COLORREF kMarkedText = RGB(0, 0, 0);
constexpr COLORREF kMarkedBackground = RGB(255, 255, 0);
constexpr COLORREF kEmphasisText = RGB(255, 0, 0);

// The item data is either a record owned by the tree or 0, so callers must expect nullptr even for
// an existing item.
CJSErrorInfo* RecordOf(const CTreeCtrl& tree, HTREEITEM item) {
  return item ? reinterpret_cast<CJSErrorInfo*>(tree.GetItemData(item)) : nullptr;
}

// Formatting applies to the selection, so this moves it; the caller has to put the caret where it
// belongs afterwards.
void FormatRange(CRichEditCtrl& view, LONG start, LONG end, CHARFORMAT2W& format) {
  view.SetSel(start, end);
  view.SetSelectionCharFormat(format);
}

// The position after the last character (a paragraph break counts as one, unlike in the
// window text's length).
LONG TextEnd(CRichEditCtrl& view) {
  LONG start = 0, end = 0;
  // 0 to -1 selects the whole text, which makes the end of the selection the wanted position. The
  // previous selection is lost.
  view.SetSel(0, -1);
  view.GetSel(start, end);
  return end;
}

void MarkLine(CRichEditCtrl& view, LONG start, LONG end) {
  CHARFORMAT2W format;
  format.dwMask = CFM_COLOR | CFM_BACKCOLOR;
  format.crTextColor = kMarkedText;
  format.crBackColor = kMarkedBackground;
  FormatRange(view, start, end, format);
}

// The mask leaves out the background colour, so the yellow from MarkLine stays behind the red
// text. It has to run after MarkLine, which would turn the text black again.
void Emphasise(CRichEditCtrl& view, LONG start, LONG end) {
  CHARFORMAT2W format;
  format.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
  format.dwEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE;
  format.crTextColor = kEmphasisText;
  FormatRange(view, start, end, format);
}

}  // namespace

// An error becomes a top-level node and the records linked through m_pNext become its children: an
// error followed by two frames gives a collapsed node with two leaves. The tree holds clones, so
// its nodes do not point into the page's own list.
void CDialogPanelInfo::RebuildErrorTree(CJSPageInfo* page) {
  ClearErrorTree();
  for (const auto& error : page->m_arrErrors) {
    const int image = error->m_pNext ? kImageCollapsed : kImageLeaf;
    HTREEITEM node = m_wndErrorTree.InsertItem(ErrorNodeText(*error).c_str(), image, image);
    // The frames are skipped along with a failed node, since a null parent would put them at the
    // top level.
    if (!node) continue;
    // The item data takes over the clone; ClearErrorTree deletes it.
    m_wndErrorTree.SetItemData(node, reinterpret_cast<DWORD_PTR>(error->Clone().release()));
    for (const CJSErrorInfo* frame = error->m_pNext.get(); frame; frame = frame->m_pNext.get()) {
      HTREEITEM child = m_wndErrorTree.InsertItem(FrameNodeText(*frame).c_str(), kImageLeaf, kImageLeaf, node);
      if (child) m_wndErrorTree.SetItemData(child, reinterpret_cast<DWORD_PTR>(frame->Clone().release()));
    }
  }
}

// Frees the records before the items go, because the tree control knows the item data only as a
// number and deletes nothing behind it.
void CDialogPanelInfo::ClearErrorTree() {
  if (!m_wndErrorTree.GetSafeHwnd()) return;
  // Depth first, so that a node's copy goes before the node's children are visited.
  std::vector<HTREEITEM> pending;
  for (HTREEITEM item = m_wndErrorTree.GetRootItem(); item; item = m_wndErrorTree.GetNextSiblingItem(item))
    pending.push_back(item);
  while (!pending.empty()) {
    HTREEITEM item = pending.back();
    pending.pop_back();
    delete RecordOf(m_wndErrorTree, item);
    // Set to 0 because removing the items can still send selection notifications;
    // OnErrorTreeSelChanged then finds no record instead of a deleted one.
    m_wndErrorTree.SetItemData(item, 0);
    for (HTREEITEM child = m_wndErrorTree.GetChildItem(item); child; child = m_wndErrorTree.GetNextSiblingItem(child))
      pending.push_back(child);
  }
  m_wndErrorTree.DeleteAllItems();
}

void CDialogPanelInfo::OnErrorTreeItemExpanded(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
  HTREEITEM item = change->itemNew.hItem;
  // The state is read from the item itself, so one handler serves both expanding and collapsing.
  const bool expanded = (m_wndErrorTree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  const int image = expanded ? kImageExpanded : kImageCollapsed;
  m_wndErrorTree.SetItemImage(item, image, image);
  *result = 0;
}

void CDialogPanelInfo::OnErrorTreeSelChanged(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
  *result = 0;
  const CJSErrorInfo* record = RecordOf(m_wndErrorTree, change->itemNew.hItem);
  // ShowDocumentSource clears the tree's selection, which arrives here without an item; returning
  // keeps the document it is about to show.
  if (!record) return;
  // Moves the list off any document, since the source view is about to show the text of an error.
  m_wndDocuments.SetCurSel(0);
  ShowErrorLocation(record);
}

// Clicking the node that is already selected changes no selection, so this handler brings its
// location back into view. A click on another node is left to OnErrorTreeSelChanged, which avoids
// formatting the source twice.
void CDialogPanelInfo::OnErrorTreeClick(NMHDR*, LRESULT* result) {
  *result = 0;
  const DWORD position = GetMessagePos();
  // Screen coordinates can be negative on a monitor left of or above the primary one, hence the
  // signed extraction.
  POINT point = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  ::ScreenToClient(m_wndErrorTree.GetSafeHwnd(), &point);
  HTREEITEM clicked = m_wndErrorTree.HitTest(point);
  if (!clicked || clicked != m_wndErrorTree.GetSelectedItem()) return;
  if (const CJSErrorInfo* record = RecordOf(m_wndErrorTree, clicked)) ShowErrorLocation(record);
}

// Replaces the view's text with the error's source, scrolls to the line, and marks first the line
// and then the narrower range within it.
void CDialogPanelInfo::ShowErrorLocation(const CJSErrorInfo* record) {
  std::u16string rtf;
  FormatSourceRtf(record->m_strSourceText.c_str(), SourceFormat::JavaScript, rtf);
  m_wndSource.SetRtfText(rtf);
  const LONG length = TextEnd(m_wndSource);
  const int line = ErrorLineIndex(*record);
  LONG start = m_wndSource.LineIndex(line);
  // A line number beyond the text falls back to its end, which leaves an empty range to mark.
  if (start < 0) start = length;
  const int visualLine = m_wndSource.LineFromChar(start);
  const int visible = m_wndSource.VisibleLineCount();
  if (m_wndSource.GetLineCount() > visible) m_wndSource.LineScroll(visualLine - visible / 2);
  // The marked range runs up to the start of the next line; the last line has no next one and ends
  // with the text.
  LONG end = m_wndSource.LineIndex(line + 1);
  if (end < 0) end = length;
  MarkLine(m_wndSource, start, end);
  const CharacterRange emphasis = EmphasisRange(*record, start, end);
  Emphasise(m_wndSource, emphasis.start, emphasis.end);
  // Collapses the selection that the formatting left behind, so that it does not cover the marked
  // colours.
  m_wndSource.SetSel(start, start);
}

// While the page is busy the list holds just the waiting text and is disabled. Once the page is
// idle the list is filled, and later refreshes leave it alone.
void CDialogPanelInfo::RefreshDocumentList(CJSPageInfo* page) {
  if (page->m_nState != PageIdle) {
    ClearDocumentList();
    m_wndDocuments.AddString(kWaitingEntry);
    m_wndDocuments.EnableWindow(FALSE);
    return;
  }
  // More than one entry means that documents are already listed, and the user's choice among them
  // is kept. The waiting text is a single entry, so it does not stop the first fill.
  if (m_wndDocuments.GetCount() > 1) return;
  ClearDocumentList();
  // Entry 0 carries no document; choosing it empties the source view.
  m_wndDocuments.AddString(u"");
  if (m_spWebBrowser) FillDocumentList(m_spWebBrowser.Get());
  if (m_wndDocuments.GetCount() > 1) {
    m_wndDocuments.SetCurSel(1);
    // Called directly because selecting an entry from code sends no change notification.
    ShowDocumentSource();
  }
  m_wndDocuments.EnableWindow(TRUE);
}

void CDialogPanelInfo::FillDocumentList(IWebBrowser2* browser) {
  CollectDocuments(browser, [this](std::unique_ptr<CDocumentEntry> entry) {
    const int position = m_wndDocuments.AddString(entry->m_strName.c_str());
    // The list owns the entry from here until ClearDocumentList. If the string could not be added,
    // the unique_ptr still holds the entry and frees it.
    if (position >= 0) m_wndDocuments.SetItemData(position, reinterpret_cast<DWORD_PTR>(entry.release()));
  });
}

void CDialogPanelInfo::ShowDocumentSource() {
  const int position = m_wndDocuments.GetCurSel();
  if (position < 0) return;
  // An error and a document are not shown as selected together. This has to come before the new
  // text is set.
  m_wndErrorTree.SelectItem(nullptr);
  m_wndSource.SetRtfText(u"");
  const auto* entry = reinterpret_cast<const CDocumentEntry*>(m_wndDocuments.GetItemData(position));
  if (!entry) return;
  std::u16string rtf;
  FormatSourceRtf(entry->m_strText.c_str(), entry->m_nFormat, rtf);
  m_wndSource.SetRtfText(rtf);
}

// ResetContent would drop the pointers without freeing the entries, so they are deleted first and
// their item data zeroed. The source view is emptied too, as its document is no longer listed.
void CDialogPanelInfo::ClearDocumentList() {
  if (!m_wndDocuments.GetSafeHwnd()) return;
  for (int position = 0, count = m_wndDocuments.GetCount(); position < count; ++position) {
    delete reinterpret_cast<CDocumentEntry*>(m_wndDocuments.GetItemData(position));
    m_wndDocuments.SetItemData(position, 0);
  }
  m_wndDocuments.ResetContent();
  if (m_wndSource.GetSafeHwnd()) m_wndSource.SetRtfText(u"");
}

// Feeds arbitrary bytes as rich text to the reader and to a rich edit; the control must hold
// as many characters as it reports, with every run inside its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/controls/rich_edit.h"
#include "platform/controls/rich_edit_rtf.h"
#include "platform/user/window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input continues the group this prefix opens, so even random bytes are read as rich text.
  // Each byte becomes one code unit from 0 to 255.
  std::u16string rtf = u"{\\rtf1";
  for (std::size_t i = 0; i < size; ++i) rtf += static_cast<char16_t>(data[i]);
  const auto read = ombrix::controls::rich::ReadRtf(rtf, {});
  for (std::size_t i = 0; i < read.runs.size(); ++i) {
    if (read.runs[i].start >= read.text.size()) std::abort();
    // Starts must strictly ascend, so two runs at the same place fail as well.
    if (i && read.runs[i].start <= read.runs[i - 1].start) std::abort();
  }
  // One control serves every input, so the text is emptied before each use.
  static HWND edit = [] {
    HWND created = CreateWindowExW(0, RICHEDIT_CLASSA, u"", ES_MULTILINE, 0, 0, 120, 80, nullptr, nullptr, nullptr, nullptr);
    SendMessageW(created, EM_EXLIMITTEXT, 0, 1 << 24);
    return created;
  }();
  SetWindowTextW(edit, u"");
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(rtf.c_str()));
  // The caret stands after the first insertion, so this one appends and the control should hold
  // the text twice.
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(rtf.c_str()));
  CHARRANGE all{0, -1};
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  CHARRANGE selected;
  SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selected));
  // One unit more than the selection, for the NUL that EM_GETSELTEXT writes after the text.
  std::u16string text(static_cast<std::size_t>(selected.cpMax) + 1, u'\0');
  const LRESULT copied = SendMessageW(edit, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
  // If the reader gives 5 characters, both the selection's end and the copied count must be 10.
  if (static_cast<std::size_t>(selected.cpMax) != 2 * read.text.size() || copied != selected.cpMax) std::abort();
  const LRESULT lines = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
  for (LRESULT line = 1; line < lines; ++line)
    if (SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0) <= SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0)) std::abort();
  return 0;
}

/*
 * Keeps the process's clipboard as a map from format to global memory block, guarded by a mutex
 * held for one call at a time. What keeps other threads out between calls is openThread, which
 * OpenClipboard sets and CloseClipboard clears. A writer opens, empties, sets its formats and
 * closes; closing fills in the missing text format and reports a change to the desktop observer.
 * The two text helpers at the end run that whole sequence through the public calls, so they must
 * not hold the mutex themselves.
 */
#include "platform/user/clipboard.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/global_memory.h"
#include "platform/base/last_error.h"
#include "platform/base/text_conversion.h"
#include "platform/base/thread.h"
#include "platform/base/winerror.h"
#include "platform/user/desktop_observer.h"

namespace {

using ombrix::kernel::FailWith;

struct FreeGlobal {
  void operator()(HGLOBAL block) const { GlobalFree(block); }
};
using OwnedGlobal = std::unique_ptr<std::remove_pointer_t<HGLOBAL>, FreeGlobal>;

class Clipboard {
 public:
  std::mutex mutex;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HGLOBAL> data;
  bool changedSinceOpen = false;

  // Thread id 0 stands for "not open", so it is ruled out before the comparison. Read it with the
  // mutex held.
  bool OpenedHere() const { return openThread != 0 && openThread == GetCurrentThreadId(); }
  // Frees the blocks but leaves owner and changedSinceOpen to the caller.
  void Free() {
    for (auto& [format, block] : data) GlobalFree(block);
    data.clear();
  }
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

// A text block's characters up to its terminator (or its end).
template <class Char>
std::basic_string<Char> ReadText(HGLOBAL block) {
  const auto* start = static_cast<const Char*>(GlobalLock(block));
  if (!start) return {};
  // The size of the block bounds the search, so text without a terminator ends at the block's end.
  // A 6-byte wide block holding "Hi" gives a count of 3, and the terminator is found at index 2.
  const std::size_t count = GlobalSize(block) / sizeof(Char);
  std::basic_string<Char> text(start, std::find(start, start + count, Char{}));
  GlobalUnlock(block);
  return text;
}

// Allocates one character more than the text for the terminator: "Hi" as WCHAR takes (2 + 1) * 2 =
// 6 bytes. The caller owns the block until it releases it to the clipboard.
template <class Char>
OwnedGlobal TextBlock(std::basic_string_view<Char> text) {
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(Char)));
  if (!block) return nullptr;
  auto* out = static_cast<Char*>(GlobalLock(block.get()));
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = Char{};
  GlobalUnlock(block.get());
  return block;
}

// Either text format stands for the other, as when the clipboard converts on request.
void CompleteTextFormats(Clipboard& clipboard) {
  const bool ansi = clipboard.data.contains(CF_TEXT), wide = clipboard.data.contains(CF_UNICODETEXT);
  // Equal flags mean both formats are present or neither is, so there is nothing to convert.
  if (ansi == wide) return;
  OwnedGlobal made = ansi ? TextBlock<WCHAR>(ombrix::AnsiToWide(ReadText<char>(clipboard.data[CF_TEXT])))
                          : TextBlock<char>(ombrix::WideToAnsi(ReadText<WCHAR>(clipboard.data[CF_UNICODETEXT])));
  // The map takes over the new block; if none could be made, the clipboard simply stays with the
  // one format.
  if (made) clipboard.data[ansi ? CF_UNICODETEXT : CF_TEXT] = made.release();
}

}  // namespace

BOOL OpenClipboard(HWND hWndNewOwner) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  // A second open by the same thread succeeds and replaces openWindow. Opens are not counted, so a
  // single CloseClipboard ends them all.
  if (clipboard.openThread && !clipboard.OpenedHere()) return FailWith<BOOL>(ERROR_ACCESS_DENIED, FALSE);
  clipboard.openThread = GetCurrentThreadId();
  clipboard.openWindow = hWndNewOwner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!clipboard.OpenedHere()) return FailWith<BOOL>(ERROR_CLIPBOARD_NOT_OPEN, FALSE);
  CompleteTextFormats(clipboard);
  clipboard.openThread = 0;
  clipboard.openWindow = nullptr;
  // The flag is reset even without an observer, so a later open that only reads reports nothing.
  // The observer runs under the clipboard's mutex and would block if it called back in here.
  if (std::exchange(clipboard.changedSinceOpen, false))
    if (auto* observer = ombrix::user::CurrentDesktopObserver()) observer->ClipboardChanged();
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!clipboard.OpenedHere()) return FailWith<BOOL>(ERROR_CLIPBOARD_NOT_OPEN, FALSE);
  clipboard.Free();
  // The owner becomes the window of the current open, which is null if OpenClipboard was given
  // none.
  clipboard.owner = clipboard.openWindow;
  clipboard.changedSinceOpen = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  auto block = static_cast<HGLOBAL>(hMem);
  // Locks the block only to find out whether it can be locked; a null handle or a failed lock is
  // refused before anything changes.
  if (!block || !GlobalLock(block)) return FailWith<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
  GlobalUnlock(block);
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!clipboard.OpenedHere()) return FailWith<HANDLE>(ERROR_CLIPBOARD_NOT_OPEN, nullptr);
  HGLOBAL& slot = clipboard.data[uFormat];
  // Setting the same handle again must not free it, as the slot would then keep a dead block.
  if (slot && slot != block) GlobalFree(slot);
  slot = block;
  clipboard.changedSinceOpen = true;
  return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!clipboard.OpenedHere()) return FailWith<HANDLE>(ERROR_CLIPBOARD_NOT_OPEN, nullptr);
  auto it = clipboard.data.find(uFormat);
  // A missing format is not an error: the null result comes with ERROR_SUCCESS, which tells it
  // apart from a clipboard that is not open.
  return it == clipboard.data.end() ? FailWith<HANDLE>(ERROR_SUCCESS, nullptr) : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return clipboard.data.contains(format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return static_cast<int>(clipboard.data.size());
}

HWND GetClipboardOwner() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return clipboard.owner;
}

namespace ombrix::user {

bool PutTextOnClipboard(HWND owner, std::u16string_view text) {
  OwnedGlobal wide = TextBlock<WCHAR>(text);
  const std::string ansiText = WideToAnsi(text);
  OwnedGlobal ansi = TextBlock<char>(std::string_view(ansiText));
  // Both blocks exist before the clipboard is opened, so a failed allocation leaves the old
  // contents in place.
  if (!wide || !ansi || !OpenClipboard(owner)) return false;
  // The clipboard owns each block it accepted.
  const auto hand = [](UINT format, OwnedGlobal& block) {
    // On failure the block stays with its OwnedGlobal, which frees it; after success it must be
    // released, or it would be freed twice.
    if (!SetClipboardData(format, block.get())) return false;
    block.release();
    return true;
  };
  const bool put = EmptyClipboard() && hand(CF_UNICODETEXT, wide) && hand(CF_TEXT, ansi);
  CloseClipboard();
  return put;
}

std::u16string TextOnClipboard(HWND owner) {
  if (!OpenClipboard(owner)) return {};
  std::u16string text;
  if (auto data = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT))) {
    if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
      text = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace ombrix::user

// postMessage to a window of another thread (an opened window or the opener).
#include "host/browser/browser_window.h"
#include "host/browser/page_window.h"
#include "host/browser/remote_window.h"
#include "host/dom/automation_values.h"
#include "host/script/script_heap.h"
#include "platform/base/text_conversion.h"

namespace ombrix::host {

HRESULT BrowserWindow::PostMessageTo(BrowserWindow& target, const VARIANT* data, const VARIANT* targetOrigin) {
  PageWindow* sender = PageWindowOf(heap().callingWindow());
  if (sender == nullptr) sender = topPageWindow();
  VARIANT none;
  VariantInit(&none);
  const std::optional<page::CopiedMessage> message = sender ? sender->CopyMessage(data ? *data : none) : std::nullopt;
  if (!message) return E_INVALIDARG;
  const bool anyOrigin = targetOrigin == nullptr || targetOrigin->vt == VT_EMPTY || targetOrigin->vt == VT_ERROR;
  std::string wanted = anyOrigin ? "*" : WideToUtf8(dom::ToText(*targetOrigin));
  // Either window outlives the other's tasks: an opener ends only after the windows it opened.
  target.PostTask([this, &target, message = *message, wanted = std::move(wanted)] {
    PageWindow* page = target.topPageWindow();
    if (page == nullptr) return;
    const com::ComPtr<IDispatch> source = RemoteWindow::Create(*this, target);
    page->ReceiveMessage(message, wanted, source.Get());
  });
  return S_OK;
}

}  // namespace ombrix::host

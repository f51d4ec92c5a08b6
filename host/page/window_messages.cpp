// postMessage between windows and frames: the message is copied (as JSON data is), and a
// `message` event with its data, origin and source reaches the target window in a task of its
// own, when the target's origin is the one asked for ("*": any).
#include "host/page/window_messages.h"

#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/dom/url_parts.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "host/script/variant_bridge.h"
#include "platform/base/text_conversion.h"

namespace ombrix::host::page {
namespace {

std::string OriginOf(PageObjects& page) { return dom::SplitUrl(WideToUtf8(page.document().document().url())).origin; }

// The page of the running script's own window (the sender), or null.
PageObjects* SenderPage(duk_context* context) {
  duk_push_global_object(context);
  duk_get_prop_string(context, -1, OMBRIX_PAGE_KEY);
  auto* page = static_cast<PageObjects*>(duk_get_pointer(context, -1));
  duk_pop_2(context);
  return PageObjects::IsLive(page) ? page : nullptr;
}

duk_ret_t CloneData(duk_context* context) {
  duk_json_encode(context, 0);
  duk_json_decode(context, 0);
  return 1;
}

// Pushes the copy of the value at index (objects through JSON); false when it cannot be copied.
bool PushCopy(duk_context* context, duk_idx_t index) {
  if (!duk_is_object(context, index) || duk_is_function(context, index)) {
    if (duk_is_function(context, index)) return false;
    duk_dup(context, index);
    return true;
  }
  duk_push_c_function(context, CloneData, 1);
  duk_dup(context, index);
  if (duk_pcall(context, 1) != DUK_EXEC_SUCCESS) return duk_pop(context), false;
  return true;
}

// The message event at the page's window, with the data and the source at the top of the
// stack (both taken), when the page's origin is the one wanted.
void FireMessage(PageObjects& page, const std::string& origin, const std::string& wanted) {
  duk_context* own = page.context();
  const duk_idx_t source = duk_get_top(own) - 1;
  if (wanted == "*" || wanted == OriginOf(page)) {
    page.PushGlobal(own);
    const duk_idx_t target = duk_get_top_index(own);
    PushEvent(own, page, "message", false, false);
    duk_dup(own, source - 1);
    duk_put_prop_literal(own, -2, "data");
    PushText(own, origin);
    duk_put_prop_literal(own, -2, "origin");
    duk_dup(own, source);
    duk_put_prop_literal(own, -2, "source");
    PushText(own, "");
    duk_put_prop_literal(own, -2, "lastEventId");
    DispatchEvent(own, page, target);
  }
  duk_set_top(own, source - 1);
}

duk_ret_t EncodeData(duk_context* context) {
  duk_json_encode(context, 0);
  return 1;
}

duk_ret_t DecodeData(duk_context* context) {
  duk_json_decode(context, 0);
  return 1;
}

duk_ret_t PostMessage(duk_context* context) {
  PageObjects& target = ThisPage(context);
  PageObjects* sender = SenderPage(context);
  const std::string wanted = duk_is_undefined(context, 1) ? "*" : TextAt(context, 1);
  if (!PushCopy(context, 0)) {
    ThrowError(DUK_ERR_ERROR, "DataCloneError: Failed to execute 'postMessage' on 'Window': the message could not be cloned.");
  }
  const unsigned data = target.KeepUntilDone(context);
  duk_pop(context);
  if (sender) {
    sender->PushGlobal(context);
  } else {
    duk_push_null(context);
  }
  const unsigned source = target.KeepUntilDone(context);
  duk_pop(context);
  const std::string origin = sender ? OriginOf(*sender) : "null";
  PageObjects* page = &target;
  target.hooks().post([page, data, source, origin, wanted] {
    if (!PageObjects::IsLive(page)) return;
    duk_context* own = page->context();
    page->PushKept(own, data);
    page->PushKept(own, source);
    page->ReleaseKept(own, data);
    page->ReleaseKept(own, source);
    FireMessage(*page, origin, wanted);
  });
  return 0;
}

constexpr Method kMethods[] = {{"postMessage", Safe<PostMessage>, 2}};

}  // namespace

std::optional<CopiedMessage> CopyMessage(PageObjects& sender, const VARIANT& data) {
  duk_context* context = sender.context();
  const duk_idx_t top = duk_get_top(context);
  script::pushVariant(script::stateOf(context), context, data);
  std::optional<CopiedMessage> copied;
  if (!duk_is_function(context, -1)) {
    duk_push_c_function(context, EncodeData, 1);
    duk_dup(context, -2);
    if (duk_pcall(context, 1) == DUK_EXEC_SUCCESS) {
      copied = CopiedMessage{duk_is_string(context, -1) ? duk_get_string(context, -1) : "", OriginOf(sender)};
    }
  }
  duk_set_top(context, top);
  return copied;
}

void DeliverMessage(PageObjects& target, const CopiedMessage& message, const std::string& wanted, IDispatch* source) {
  duk_context* context = target.context();
  if (message.json.empty()) {
    duk_push_undefined(context);
  } else {
    duk_push_c_function(context, DecodeData, 1);
    duk_push_lstring(context, message.json.data(), message.json.size());
    if (duk_pcall(context, 1) != DUK_EXEC_SUCCESS) {
      duk_pop(context);
      duk_push_undefined(context);
    }
  }
  VARIANT window;
  VariantInit(&window);
  window.vt = VT_DISPATCH;
  window.pdispVal = source;
  script::pushVariant(script::stateOf(context), context, window);
  FireMessage(target, message.origin, wanted);
}

void InstallWindowMessages(duk_context* context, PageObjects& page) {
  duk_push_global_object(context);
  DefineMethods(context, -1, kMethods, &page);
  duk_pop(context);
}

}  // namespace ombrix::host::page

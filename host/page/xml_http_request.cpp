// XMLHttpRequest over the platform's transfers: asynchronous requests complete in a task of
// their own (their events then fire in order), synchronous ones within send. A request goes
// only to the page's own origin (scheme, host, port); any other fails as a network error, as
// a browser of that generation without cross-origin sharing fails it.
#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/dom/url_parts.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/text_encoding.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::host::page {
namespace {

// Key of the hidden object that every request carries and scripts cannot name. Open writes method,
// url, async, sent, aborted and headers there, Send reads them, Abort sets aborted, and Complete
// adds responseHeaders. What scripts may read, such as readyState and responseText, sits on the
// request itself.
constexpr const char* kStateKey = DUK_HIDDEN_SYMBOL("request");

// The numbers are those scripts see through kStates, so both must change together. A request that
// succeeds passes 1, 2, 3, 4; one that fails goes from 1 straight to 4.
enum ReadyState { kUnsent = 0, kOpened = 1, kHeadersReceived = 2, kLoading = 3, kDone = 4 };

// The object index must be absolute (not negative): the value is pushed first, so -1 would then
// mean the value and not the object. SetText has the same rule.
void SetNumber(duk_context* context, duk_idx_t object, const char* key, double value) {
  duk_push_number(context, value);
  duk_put_prop_string(context, object, key);
}

void SetText(duk_context* context, duk_idx_t object, const char* key, std::string_view value) {
  PushText(context, value);
  duk_put_prop_string(context, object, key);
}

// A missing or non-string property reads as empty text, so the response headers can be asked for
// before a response has set them.
std::string TextOf(duk_context* context, duk_idx_t object, const char* key) {
  duk_get_prop_string(context, object, key);
  std::string text = duk_is_string(context, -1) ? TextAt(context, -1) : std::string();
  duk_pop(context);
  return text;
}

int IntegerOf(duk_context* context, duk_idx_t object, const char* key) {
  duk_get_prop_string(context, object, key);
  const int number = duk_to_int(context, -1);
  duk_pop(context);
  return number;
}

// [... request] -> [... request state]
void PushState(duk_context* context, duk_idx_t request) { duk_get_prop_string(context, request, kStateKey); }

void Fire(duk_context* context, PageObjects& page, duk_idx_t request, const char* type) {
  PushEvent(context, page, type, false, false);
  DispatchEvent(context, page, request);
  duk_pop(context);
}

// The property is stored before the event fires, so a listener reading readyState sees the new
// state.
void SetReadyState(duk_context* context, PageObjects& page, duk_idx_t request, ReadyState state) {
  SetNumber(context, request, "readyState", state);
  Fire(context, page, request, "readystatechange");
}

// The indices are absolute positions on the stack of the running call and mean nothing once it
// returns. That is why Send's posted task captures the page pointer and a kept id instead.
struct ThisRequest {
  PageObjects& page;
  duk_idx_t request;
  duk_idx_t state;
};

// Leaves the request and its hidden state on the stack above the arguments; the methods rely on
// both staying there until they return. An object without the hidden state, such as the prototype
// itself, gets a TypeError.
ThisRequest This(duk_context* context) {
  duk_push_this(context);
  const duk_idx_t request = duk_get_top_index(context);
  if (!duk_is_object(context, request) || !duk_get_prop_string(context, request, kStateKey)) {
    ThrowError(DUK_ERR_TYPE_ERROR, "Illegal invocation");
  }
  return {ThisPage(context), request, duk_get_top_index(context)};
}

// Both tests are needed because readyState stays at OPENED after an asynchronous send until the
// task completes it. The sent flag tells the two phases apart, so a second send, or a header added
// after send, throws.
void CheckState(duk_context* context, const ThisRequest& self, bool sent, const char* member) {
  const bool opened = IntegerOf(context, self.request, "readyState") == kOpened;
  duk_get_prop_literal(context, self.state, "sent");
  const bool isSent = duk_to_boolean(context, -1);
  duk_pop(context);
  if (!opened || isSent != sent) {
    ThrowError(DUK_ERR_ERROR, std::string("InvalidStateError: Failed to execute '") + member +
                                  "' on 'XMLHttpRequest': The object's state must be OPENED.");
  }
}

// Puts the visible result back to "no response" without firing anything. readyState and the hidden
// state are left to the caller.
void Reset(duk_context* context, duk_idx_t request) {
  SetNumber(context, request, "status", 0);
  for (const char* key : {"statusText", "responseText", "response", "responseURL"}) SetText(context, request, key, "");
  duk_push_null(context);
  duk_put_prop_literal(context, request, "responseXML");
}

duk_ret_t Construct(duk_context* context) {
  if (!duk_is_constructor_call(context)) {
    ThrowError(DUK_ERR_TYPE_ERROR, "Failed to construct 'XMLHttpRequest': Please use the 'new' operator.");
  }
  PageObjects& page = ThisPage(context);
  duk_push_object(context);
  const duk_idx_t request = duk_get_top_index(context);
  PushPrototype(context, page, PrototypeKind::XmlHttpRequest);
  duk_set_prototype(context, request);
  // The state starts with only an empty header list. Until open, sent is missing and reads as
  // false, but readyState 0 already makes CheckState throw.
  duk_push_object(context);
  duk_push_array(context);
  duk_put_prop_literal(context, -2, "headers");
  duk_put_prop_string(context, request, kStateKey);
  duk_push_pointer(context, &page);
  duk_put_prop_string(context, request, OMBRIX_PAGE_KEY);
  SetNumber(context, request, "readyState", kUnsent);
  Reset(context, request);
  SetNumber(context, request, "timeout", 0);
  duk_push_false(context);
  duk_put_prop_literal(context, request, "withCredentials");
  duk_push_object(context);
  duk_put_prop_literal(context, request, "upload");
  for (const char* handler : {"onreadystatechange", "onload", "onerror", "onabort", "onloadend", "onloadstart",
                              "onprogress", "ontimeout"}) {
    duk_push_null(context);
    duk_put_prop_string(context, request, handler);
  }
  return 1;
}

// An origin of "null" matches nothing, not even another "null", so a page without a real origin
// can reach no address this way.
bool SameOrigin(const std::string& pageUrl, const std::string& url) {
  const std::string origin = dom::SplitUrl(pageUrl).origin;
  return origin != "null" && origin == dom::SplitUrl(url).origin;
}

duk_ret_t Open(duk_context* context) {
  const ThisRequest self = This(context);
  std::string method = TextAt(context, 0);
  // ASCII letters only, so "get" becomes "GET". Send compares with "GET" and "HEAD" in capitals to
  // decide whether to pass a body.
  for (char& c : method) c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  const dom::HtmlDocument& document = self.page.document().document();
  const auto url = inet::CombineUrl(document.BaseUrl(), Utf8ToWide(TextAt(context, 1)), ICU_NO_ENCODE);
  if (!url) ThrowError(DUK_ERR_SYNTAX_ERROR, "SyntaxError: Failed to execute 'open' on 'XMLHttpRequest': Invalid URL");
  SetText(context, self.state, "method", method);
  SetText(context, self.state, "url", WideToUtf8(*url));
  // A left-out third argument means asynchronous; any other value counts by its truth, so null or
  // 0 makes the request synchronous.
  duk_push_boolean(context, duk_is_undefined(context, 2) || duk_to_boolean(context, 2));
  duk_put_prop_literal(context, self.state, "async");
  duk_push_false(context);
  duk_put_prop_literal(context, self.state, "sent");
  duk_push_false(context);
  duk_put_prop_literal(context, self.state, "aborted");
  duk_push_array(context);
  duk_put_prop_literal(context, self.state, "headers");
  Reset(context, self.request);
  // Comes last because its listeners may call setRequestHeader or send at once, and these need the
  // method, address, flags and the fresh header list in place.
  SetReadyState(context, self.page, self.request, kOpened);
  return 0;
}

duk_ret_t SetRequestHeader(duk_context* context) {
  const ThisRequest self = This(context);
  CheckState(context, self, false, "setRequestHeader");
  duk_get_prop_literal(context, self.state, "headers");
  PushText(context, TextAt(context, 0) + ": " + TextAt(context, 1));
  // Appends at the array's current length. Setting the same name twice gives two lines; they are
  // not merged here.
  duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(duk_get_length(context, -2)));
  return 0;
}

// Without a colon, find gives npos and the whole line becomes the name, with an empty value from
// HeaderValue.
std::string HeaderName(const std::string& line) { return dom::ToLowerAscii(line.substr(0, line.find(':'))); }

// Skips the spaces after the colon: in "Age:  5" the colon is at 3 and the value starts at 6,
// giving "5". A line with no colon, or with only spaces after it, gives empty text.
std::string HeaderValue(const std::string& line) {
  const std::size_t colon = line.find(':');
  const std::size_t start = colon == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1);
  return start == std::string::npos ? std::string() : line.substr(start);
}

// The response headers as getAllResponseHeaders gives them: names in lower case, CRLF after each.
std::string AllHeaders(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += HeaderName(line) + ": " + HeaderValue(line) + "\r\n";
  return all;
}

// Fills the request at index with the result and fires the events of its completion.
void Complete(duk_context* context, PageObjects& page, duk_idx_t request, const inet::FetchResult& result) {
  const duk_idx_t state = duk_get_top(context);  // where PushState puts it
  PushState(context, request);
  // A status of 0 counts as failure even without an error code. The values from Reset stay, so
  // scripts see status 0 and empty text. An HTTP error such as 404 is not a failure here: it takes
  // the path below and ends in load.
  if (result.error != 0 || result.status == 0) {
    SetReadyState(context, page, request, kDone);
    Fire(context, page, request, "error");
    Fire(context, page, request, "loadend");
    duk_set_top(context, state);
    return;
  }
  // Status, address and headers are filled in before HEADERS_RECEIVED is announced, so listeners
  // can read them from state 2 on. The text is set after LOADING, so responseText is still empty
  // in states 2 and 3 and complete at 4.
  SetNumber(context, request, "status", static_cast<double>(result.status));
  SetText(context, request, "statusText", result.statusText);
  SetText(context, request, "responseURL", result.finalUrl);
  SetText(context, state, "responseHeaders", AllHeaders(result.headers));
  SetReadyState(context, page, request, kHeadersReceived);
  SetReadyState(context, page, request, kLoading);
  const std::string text = WideToUtf8(inet::DecodeBody(result.body));
  SetText(context, request, "responseText", text);
  SetText(context, request, "response", text);
  SetReadyState(context, page, request, kDone);
  Fire(context, page, request, "load");
  Fire(context, page, request, "loadend");
  duk_set_top(context, state);
}

// The nonzero error code sends Complete down its failure path, so a refused asynchronous request
// looks to scripts like a failed connection.
inet::FetchResult NetworkError() {
  inet::FetchResult failed;
  failed.error = ERROR_INTERNET_CANNOT_CONNECT;
  return failed;
}

duk_ret_t Send(duk_context* context) {
  const ThisRequest self = This(context);
  CheckState(context, self, false, "send");
  inet::FetchRequest fetch;
  fetch.method = TextOf(context, self.state, "method");
  fetch.url = TextOf(context, self.state, "url");
  if (fetch.method != "GET" && fetch.method != "HEAD" && !duk_is_null_or_undefined(context, 0)) fetch.body = TextAt(context, 0);
  duk_get_prop_literal(context, self.state, "headers");
  for (duk_uarridx_t i = 0, count = static_cast<duk_uarridx_t>(duk_get_length(context, -1)); i < count; ++i) {
    duk_get_prop_index(context, -1, i);
    fetch.headers.push_back(TextAt(context, -1));
    duk_pop(context);
  }
  duk_pop(context);
  // Set before any event fires, so a loadstart or readystatechange listener that calls send again
  // gets the InvalidStateError.
  duk_push_true(context);
  duk_put_prop_literal(context, self.state, "sent");
  // Compared with the document's own address, not the base address that open resolves against; a
  // base on another host therefore does not widen what can be reached.
  const bool allowed = SameOrigin(WideToUtf8(self.page.document().document().url()), fetch.url);
  duk_get_prop_literal(context, self.state, "async");
  const bool async = duk_to_boolean(context, -1);
  duk_pop(context);
  if (!async) {
    // A refused synchronous request throws out of send with no event fired. The asynchronous one
    // goes through the task below, so its error event comes after send has returned.
    if (!allowed) {
      ThrowError(DUK_ERR_ERROR, "NetworkError: Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" + fetch.url + "'.");
    }
    Complete(context, self.page, self.request, self.page.hooks().fetch(fetch));
    return 0;
  }
  Fire(context, self.page, self.request, "loadstart");
  // The copy on top of the stack is what gets kept. It holds the request object until the task
  // runs, even if the script has dropped its last reference.
  duk_dup(context, self.request);
  const unsigned id = self.page.KeepUntilDone(context);
  PageObjects* page = &self.page;
  self.page.hooks().post([page, id, allowed, fetch = std::move(fetch)] {
    if (!PageObjects::IsLive(page)) return;
    const inet::FetchResult result = allowed ? page->hooks().fetch(fetch) : NetworkError();
    // Checked a second time because the page may have gone during the transfer, and its context
    // must not be touched then.
    if (!PageObjects::IsLive(page)) return;
    duk_context* own = page->context();
    const duk_idx_t top = duk_get_top(own);
    page->PushKept(own, id);
    // The id can be released here because the request now sits on the stack at top, which keeps it
    // alive through Complete.
    page->ReleaseKept(own, id);
    PushState(own, top);
    duk_get_prop_literal(own, -1, "aborted");
    const bool aborted = duk_to_boolean(own, -1);
    // Drops the flag and the hidden state, leaving the request alone at index top; Complete pushes
    // the state again itself. After an abort nothing more fires, since Abort has already sent the
    // closing events.
    duk_set_top(own, top + 1);
    if (!aborted) Complete(own, *page, top, result);
    duk_set_top(own, top);
  });
  return 0;
}

duk_ret_t Abort(duk_context* context) {
  const ThisRequest self = This(context);
  duk_push_true(context);
  duk_put_prop_literal(context, self.state, "aborted");
  const int state = IntegerOf(context, self.request, "readyState");
  // Only a request between open and completion gets the closing events. In every case readyState
  // then falls back to 0 without a readystatechange, and the result is cleared.
  if (state != kUnsent && state != kDone) {
    SetReadyState(context, self.page, self.request, kDone);
    Fire(context, self.page, self.request, "abort");
    Fire(context, self.page, self.request, "loadend");
  }
  SetNumber(context, self.request, "readyState", kUnsent);
  Reset(context, self.request);
  return 0;
}

duk_ret_t GetAllResponseHeaders(duk_context* context) {
  const ThisRequest self = This(context);
  return ReturnText(context, TextOf(context, self.state, "responseHeaders"));
}

duk_ret_t GetResponseHeader(duk_context* context) {
  const ThisRequest self = This(context);
  const std::string name = dom::ToLowerAscii(TextAt(context, 0));
  const std::string all = TextOf(context, self.state, "responseHeaders");
  std::string value;
  bool found = false;
  // Relies on AllHeaders ending each line with CRLF, so the next line starts two characters past
  // end. Repeated names are joined in order: "a: 1" and "a: 2" give "1, 2". A name that is absent
  // gives null, while a header with an empty value gives "".
  for (std::size_t at = 0, end; at < all.size(); at = end + 2) {
    end = all.find("\r\n", at);
    const std::string line = all.substr(at, end - at);
    if (HeaderName(line) != name) continue;
    value += (found ? ", " : "") + HeaderValue(line);
    found = true;
  }
  if (!found) return duk_push_null(context), 1;
  return ReturnText(context, value);
}

duk_ret_t OverrideMimeType(duk_context* context) {
  This(context);
  return 0;
}

constexpr Method kMethods[] = {
    {"open", Safe<Open>, 5},
    {"setRequestHeader", Safe<SetRequestHeader>, 2},
    {"send", Safe<Send>, 1},
    {"abort", Safe<Abort>, 0},
    {"getAllResponseHeaders", Safe<GetAllResponseHeaders>, 0},
    {"getResponseHeader", Safe<GetResponseHeader>, 1},
    {"overrideMimeType", Safe<OverrideMimeType>, 1},
};

constexpr Constant kStates[] = {{"UNSENT", 0}, {"OPENED", 1}, {"HEADERS_RECEIVED", 2}, {"LOADING", 3}, {"DONE", 4}};

}  // namespace

// Scripts find the state constants both on the constructor and, through the prototype, on each
// request. The constructor and prototype are linked in both directions before the constructor
// becomes a global, and the constructor carries the page pointer under the same key as each
// request.
void InstallXmlHttpRequest(duk_context* context, PageObjects& page) {
  AddMembers(context, page, PrototypeKind::XmlHttpRequest, {}, kMethods);
  PushPrototype(context, page, PrototypeKind::XmlHttpRequest);
  DefineConstants(context, -1, kStates);
  duk_pop(context);
  duk_push_global_object(context);
  duk_push_c_function(context, Safe<Construct>, 0);
  duk_push_pointer(context, &page);
  duk_put_prop_string(context, -2, OMBRIX_PAGE_KEY);
  PushPrototype(context, page, PrototypeKind::XmlHttpRequest);
  duk_dup_top(context);
  // The stack is global, constructor, prototype, prototype copy, so -3 is the constructor; the put
  // takes the copy and leaves the prototype on top for the link back.
  duk_put_prop_literal(context, -3, "prototype");
  duk_dup(context, -2);
  duk_put_prop_literal(context, -2, "constructor");
  duk_pop(context);
  DefineConstants(context, -1, kStates);
  duk_put_prop_literal(context, -2, "XMLHttpRequest");
  duk_pop(context);
}

}  // namespace ombrix::host::page

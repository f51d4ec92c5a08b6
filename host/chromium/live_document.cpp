/*
 * Copies the markup of chromium's current tree into the host's own document. Reading goes through
 * a remote object: evaluate yields an id for the frame's document, the id yields its outer HTML,
 * and the id is then released. Showing parses that markup apart and moves the resulting nodes
 * over.
 */
#include "host/chromium/live_document.h"

#include <nlohmann/json.hpp>

#include "host/chromium/chromium_browser.h"
#include "host/dom/document_object.h"

namespace ombrix::host::chromium {
namespace {

using nlohmann::json;

// Invalid UTF-8 is replaced instead of making dump throw.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The frame's document as an expression of the top-level page, through what its scripts cannot
// replace: `window`, its indexed frames and their `document`.
std::string DocumentOfFrame(const std::vector<int>& framePath) {
  // The path {1, 0} gives window[1][0].document; an empty path gives window.document.
  std::string expression = "window";
  for (int index : framePath) expression += "[" + std::to_string(index) + "]";
  return expression + ".document";
}

// A failed call, broken JSON or a result that is no object all become {}, so callers can look up
// members without further checks.
json ResultOf(const DevToolsReply& reply) {
  const json result = reply.ok ? json::parse(reply.result, nullptr, false) : json();
  return result.is_object() ? result : json::object();
}

}  // namespace

std::optional<std::string> ReadLiveMarkup(ChromiumBrowser& browser, const std::vector<int>& framePath) {
  const json document = ResultOf(browser.Call("Runtime.evaluate", Dump(json{{"expression", DocumentOfFrame(framePath)}})));
  const std::string objectId = document.value("result", json::object()).value("objectId", "");
  if (objectId.empty() || document.contains("exceptionDetails")) return std::nullopt;
  const json markup = ResultOf(browser.Call("DOM.getOuterHTML", Dump(json{{"objectId", objectId}})));
  // Released before the markup is checked, so a failed read does not leave the page holding the
  // document for this id.
  browser.Send("Runtime.releaseObject", Dump(json{{"objectId", objectId}}), [](DevToolsReply) {});
  if (!markup.contains("outerHTML") || !markup["outerHTML"].is_string()) return std::nullopt;
  return markup["outerHTML"].get<std::string>();
}

void ShowLiveMarkup(dom::DocumentObject& document, std::string_view markup) {
  dom::HtmlDocument parsed(document.document().url(), markup);
  dom::Node& root = document.document().root();
  document.DropChildren(root);
  // Each removal shortens the list, so the front child is taken until none is left, which keeps
  // their order.
  while (!parsed.root().children().empty())
    root.AppendChild(parsed.root().RemoveChild(parsed.root().children().front().get()));
}

}  // namespace ombrix::host::chromium

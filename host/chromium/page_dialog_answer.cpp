/*
 * Makes the reply to a dialog event and, where dialogs are answered at once, records the dialog as
 * well. What the recording calls return does not affect the reply.
 */
#include "host/chromium/page_dialog_answer.h"

#include <nlohmann/json.hpp>

#include "platform/base/text_conversion.h"

namespace ombrix::host::chromium {

using nlohmann::json;

std::string AnswerPageDialog(PageDialogs& dialogs, const std::string& opening) {
  const json event = json::parse(opening, nullptr, false);
  // Missing or non-text members, and events that do not parse, read as empty, so a reply is still
  // made.
  const auto member = [&](const char* name) {
    return event.is_object() && event.contains(name) && event[name].is_string() ? event[name].get<std::string>() : "";
  };
  const std::string type = member("type");
  const std::u16string text = Utf8ToWide(member("message"));
  const std::string defaultText = member("defaultPrompt");
  // Other types, such as the question before leaving, are accepted too but not recorded.
  json answer = {{"accept", true}};
  if (type == "prompt") answer["promptText"] = defaultText;
  if (dialogs.answersAtOnce()) {
    if (type == "alert") dialogs.Show(nullptr, PageDialogKind::Alert, text);
    if (type == "confirm") dialogs.Show(nullptr, PageDialogKind::Confirm, text);
    if (type == "prompt") dialogs.Prompt(nullptr, text, Utf8ToWide(defaultText));
  }
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace ombrix::host::chromium

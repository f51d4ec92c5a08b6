#include "host/chromium/page_dialog_answer.h"

#include <nlohmann/json.hpp>

#include "platform/base/text_conversion.h"

namespace ombrix::host::chromium {

using nlohmann::json;

std::string AnswerPageDialog(PageDialogs& dialogs, HWND frame, const std::string& opening) {
  const json event = json::parse(opening, nullptr, false);
  const auto member = [&](const char* name) {
    return event.is_object() && event.contains(name) && event[name].is_string() ? event[name].get<std::string>() : "";
  };
  const std::string type = member("type");
  const std::u16string text = Utf8ToWide(member("message"));
  json answer = {{"accept", true}};
  if (type == "alert") {
    dialogs.Show(frame, PageDialogKind::Alert, text);
  } else if (type == "confirm") {
    answer["accept"] = dialogs.Show(frame, PageDialogKind::Confirm, text);
  } else if (type == "prompt") {
    const auto given = dialogs.Prompt(frame, text, Utf8ToWide(member("defaultPrompt")));
    answer = {{"accept", given.has_value()}, {"promptText", WideToUtf8(given.value_or(u""))}};
  }
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace ombrix::host::chromium

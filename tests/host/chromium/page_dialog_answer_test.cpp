// Chromium's dialogs answered as the built-in engine answers its own in unattended runs: OK,
// a prompt with its default text, each listed; where a person sits, the same answers unlisted.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/chromium/page_dialog_answer.h"

namespace ombrix::host::chromium {
namespace {

using nlohmann::json;

struct DialogCase {
  const char* opening;  // Page.javascriptDialogOpening's parameters
  const char* answer;   // Page.handleJavaScriptDialog's
  // Empty for an opening that is answered but not listed even when unattended: beforeunload and
  // parameters that do not parse.
  std::optional<AnsweredDialog> listed;
};

TEST(PageDialogAnswer, DialogsAreAnsweredWithOkAndListedWhenUnattended) {
  const DialogCase cases[] = {
      {R"({"type": "alert", "message": "Hello"})", R"({"accept": true})", AnsweredDialog{PageDialogKind::Alert, u"Hello", {}}},
      {R"({"type": "confirm", "message": "Sure?"})", R"({"accept": true})", AnsweredDialog{PageDialogKind::Confirm, u"Sure?", {}}},
      {R"({"type": "prompt", "message": "Name?", "defaultPrompt": "Ann \u00e9"})", R"({"accept": true, "promptText": "Ann \u00e9"})",
       AnsweredDialog{PageDialogKind::Prompt, u"Name?", u"Ann \u00e9"}},
      {R"({"type": "prompt", "message": "Nothing?", "defaultPrompt": ""})", R"({"accept": true, "promptText": ""})",
       AnsweredDialog{PageDialogKind::Prompt, u"Nothing?", u""}},
      {R"({"type": "beforeunload", "message": ""})", R"({"accept": true})", std::nullopt},
      {R"(not json)", R"({"accept": true})", std::nullopt},
  };
  for (const bool unattended : {true, false}) {
    for (const DialogCase& c : cases) {
      // A new object for every case keeps earlier dialogs out of the list checked below.
      PageDialogs dialogs(unattended);
      // Comparing parsed values makes key order, spacing and escaping irrelevant.
      EXPECT_EQ(json::parse(AnswerPageDialog(dialogs, c.opening)), json::parse(c.answer)) << c.opening;
      const std::vector<AnsweredDialog> listed = dialogs.Answered();
      if (!unattended || !c.listed) {
        EXPECT_TRUE(listed.empty()) << c.opening;
        continue;
      }
      // Must stop the test on failure, because listed[0] is read next.
      ASSERT_EQ(listed.size(), 1u) << c.opening;
      EXPECT_EQ(listed[0].kind, c.listed->kind) << c.opening;
      EXPECT_EQ(listed[0].text, c.listed->text) << c.opening;
      EXPECT_EQ(listed[0].answer, c.listed->answer) << c.opening;
    }
  }
}

}  // namespace
}  // namespace ombrix::host::chromium

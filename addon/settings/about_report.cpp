/*
 * Gives the About dialog's content as plain text. The exported function takes a snapshot for the
 * calling thread, DescribeAbout words it with the functions the dialog itself uses, and
 * CopyForFrontEnd delivers it.
 */
#include "addon/settings/about_report.h"

#include <string>

#include "addon/module/live_helper_object.h"
#include "addon/settings/front_end_text.h"
#include "platform/base/text_conversion.h"

namespace {

std::u16string WithoutCarriageReturns(std::u16string text) {
  std::erase(text, u'\r');
  return text;
}

}  // namespace

std::u16string DescribeAbout(const ComponentState& state) {
  std::u16string text = AboutVersionLine() + u"\n";
  text += WithoutCarriageReturns(AboutDiagnosticsText(state));
  // Only the protected mode diagnostics end with a break, so it is added just when missing and no
  // blank line appears.
  if (!text.ends_with(u'\n')) text += u'\n';
  text += u"Debug Log File Generated : " + AboutLogFileLine() + u"\n";
  text += u"Status bitmap : " + ombrix::Utf8ToWide(std::to_string(AboutStatusBitmap(state))) + u"\n";
  return text;
}

extern "C" int OmbrixDescribeAbout(char* buffer, int capacity) {
  const bool bhoLoaded = CurrentLiveHelperObject().serial != 0;
  return CopyForFrontEnd(DescribeAbout(CurrentComponentState(bhoLoaded)), buffer, capacity);
}

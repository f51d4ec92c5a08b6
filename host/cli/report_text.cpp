/*
 * Builds the text and JSON pieces of a run's report, and the filter for text bound for a terminal.
 * The line builders copy page text unchanged, so their output has to go through TerminalText
 * before it is printed. The JSON builders pass page strings through JsonText and return a whole
 * array, "[]" for an empty list.
 */
#include "host/cli/report_text.h"

#include <cstdio>

#include "platform/base/json_text.h"
#include "platform/base/text_conversion.h"

namespace ombrix::cli {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

void AppendEscape(std::string& out, const char* format, unsigned char c) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, c);
  out += escaped;
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Zero stands for "no next byte"; it lies outside 0x80 to 0x9f, so a 0xc2 at the very end is
    // copied as it is.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == '\r') {
      out += "\\r";
    } else if (IsControl(byte) && byte != '\n' && byte != '\t') {
      AppendEscape(out, "\\x%02x", byte);
    } else if (byte == 0xc2 && next >= 0x80 && next < 0xa0) {  // C1 controls: U+0080 to U+009F
      AppendEscape(out, "\\u%04x", next);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string DialogLines(const std::vector<host::AnsweredDialog>& dialogs) {
  std::string out;
  for (const auto& dialog : dialogs)
    out += std::string("dialog: ") + host::PageDialogKindName(dialog.kind) + ": " + WideToUtf8(dialog.text) + "\n";
  return out;
}

std::string DialogsJson(const std::vector<host::AnsweredDialog>& dialogs) {
  std::string out;
  // An empty out marks the first element, so only later ones get a comma. The answer field is left
  // out when there is no answer, which keeps that apart from an empty answer.
  for (const auto& dialog : dialogs)
    out += (out.empty() ? "{\"kind\": \"" : ", {\"kind\": \"") + std::string(host::PageDialogKindName(dialog.kind)) +
           "\", \"text\": \"" + JsonText(WideToUtf8(dialog.text)) + "\"" +
           (dialog.answer ? ", \"answer\": \"" + JsonText(WideToUtf8(*dialog.answer)) + "\"" : std::string()) + "}";
  return "[" + out + "]";
}

std::string WindowLines(const std::vector<host::OpenedWindow>& windows) {
  std::string out;
  for (const auto& window : windows)
    out += "window: " + WideToUtf8(window.url) + " (" + WideToUtf8(window.title) + (window.closed ? "), closed\n" : ")\n");
  return out;
}

std::string WindowsJson(const std::vector<host::OpenedWindow>& windows) {
  std::string out;
  for (const auto& window : windows)
    out += (out.empty() ? "{\"url\": \"" : ", {\"url\": \"") + JsonText(WideToUtf8(window.url)) + "\", \"title\": \"" +
           JsonText(WideToUtf8(window.title)) + "\", \"name\": \"" + JsonText(WideToUtf8(window.name)) +
           "\", \"closed\": " + (window.closed ? "true" : "false") + "}";
  return "[" + out + "]";
}

}  // namespace ombrix::cli

/*
 * Locates the cached web libraries and pulls texts out of a run report. The report is searched,
 * not parsed as JSON, so the result depends on its exact spacing and order of keys. ParseRunReport
 * splits it at the errors section, Texts finds the strings of one section, and Unescaped decodes
 * each of them.
 */
#include "tests/support/page_libraries.h"

#include <cstdlib>
#include <regex>

namespace ombrix::test {
namespace {

std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'u' && i + 4 < text.size()) {
      const unsigned code = static_cast<unsigned>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
      if (code < 0x80) {
        out += static_cast<char>(code);
      } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      }
      continue;
    }
    // Any other escaped character, such as a quote or a backslash, stands for itself.
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::vector<std::string> Texts(const std::string& json, const std::string& section, const std::string& key) {
  const std::size_t start = json.find("\"" + section + "\": [");
  if (start == std::string::npos) return {};
  // Stops at the evaluations that follow, so that their strings are not taken for this section's.
  const std::size_t end = json.find("\"evaluations\"", start);
  const std::string part = json.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // A console text counts only directly after its level. The group takes a backslash together with
  // the next character, so an escaped quote does not end the text.
  const std::regex entry("\\{\"level\": \\d+, \"" + key + "\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  const std::regex message("\"" + key + "\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  std::vector<std::string> texts;
  const std::regex& pattern = section == "console" ? entry : message;
  for (std::sregex_iterator it(part.begin(), part.end(), pattern), last; it != last; ++it) {
    texts.push_back(Unescaped((*it)[1]));
  }
  return texts;
}

}  // namespace

std::optional<std::filesystem::path> PageLibraryFolder() {
  std::filesystem::path cache;
  // The first variable that is set wins; an empty value of this one or of XDG_CACHE_HOME counts as
  // unset.
  if (const char* own = std::getenv("OMBRIX_PAGE_LIBRARIES"); own && *own) {
    cache = own;
  } else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
    cache = std::filesystem::path(xdg) / "ombrix/npm";
  } else if (const char* home = std::getenv("HOME")) {
    cache = std::filesystem::path(home) / ".cache/ombrix/npm";
  }
  // Without the .installed marker the cache counts as not fetched, even if its folder exists.
  if (cache.empty() || !std::filesystem::exists(cache / ".installed")) return std::nullopt;
  return cache / "node_modules";
}

RunReport ParseRunReport(const std::string& json) {
  const std::size_t errors = json.find("\"errors\": [");
  RunReport report;
  // Without an errors section the position is npos and the whole report is searched.
  report.console = Texts(json.substr(0, errors), "console", "text");
  if (errors != std::string::npos) report.errors = Texts(json.substr(errors), "errors", "description");
  return report;
}

}  // namespace ombrix::test

// `ombrix highlight [--format plain|html|js] FILE`: the add-on's syntax highlighter from the
// command line. FILE is read as UTF-8; the rich text goes to standard output one byte per
// character, which holds every character of it (all are at most 255).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "addon/format/source_highlighter.h"
#include "host/cli/subcommand.h"
#include "platform/base/text_conversion.h"

namespace ombrix::cli {
namespace {

constexpr std::string_view kUsage = "[--format plain|html|js] FILE";

std::optional<SourceFormat> ParseFormat(std::string_view name) {
  if (name == "plain") return SourceFormat::Plain;
  if (name == "html") return SourceFormat::Html;
  if (name == "js") return SourceFormat::JavaScript;
  return std::nullopt;
}

// Without --format: by the file's extension, plain text when it names no known one.
SourceFormat FormatOfFile(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == path.npos ? "" : path.substr(dot + 1);
  if (extension == "html" || extension == "htm") return SourceFormat::Html;
  if (extension == "js") return SourceFormat::JavaScript;
  return SourceFormat::Plain;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or nothing with errno telling why.
std::optional<std::string> ReadFile(const char* path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return std::nullopt;
  std::string content;
  char buffer[1 << 16];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get())) content.append(buffer, count);
  if (std::ferror(file.get())) return std::nullopt;
  return content;
}

// ASCII, most of any source file, is widened here; each run of other bytes (whole sequences,
// as no byte of a multi-byte sequence is ASCII) goes through the platform's conversion.
std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  for (auto run = bytes.begin(); run != bytes.end();) {
    const auto ascii = std::find_if_not(run, bytes.end(), isAscii);
    const std::size_t start = text.size();
    text.resize(start + std::size_t(ascii - run));
    std::copy(run, ascii, text.begin() + std::ptrdiff_t(start));
    const auto other = std::find_if(ascii, bytes.end(), isAscii);
    text += Utf8ToWide(std::string_view(ascii, other));
    run = other;
  }
  return text;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "ombrix highlight: %s\nusage: ombrix highlight %.*s\n", problem.c_str(), int(kUsage.size()),
               kUsage.data());
  return 2;
}

int RunHighlight(std::span<char* const> args) {
  std::optional<SourceFormat> format;
  const char* path = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--format" || arg.starts_with("--format=")) {
      std::string_view value;
      if (arg == "--format") {
        if (i + 1 == args.size()) return Usage("--format needs a value");
        value = args[++i];
      } else {
        value = arg.substr(std::strlen("--format="));
      }
      format = ParseFormat(value);
      if (!format) return Usage("unknown format '" + std::string(value) + "' (plain, html or js)");
    } else if (arg.starts_with("-") && arg != "-") {
      return Usage("unknown option '" + std::string(arg) + "'");
    } else if (path) {
      return Usage("one file only");
    } else {
      path = args[i];
    }
  }
  if (!path) return Usage("no file given");

  const std::optional<std::string> source = ReadFile(path);
  if (!source) {
    std::fprintf(stderr, "ombrix highlight: cannot read '%s': %s\n", path, std::strerror(errno));
    return 1;
  }
  std::u16string document;
  // The highlighter reads the text up to its first NUL, as the panel hands it over.
  FormatSourceRtf(DecodeUtf8(*source).c_str(), format.value_or(FormatOfFile(path)), document);
  std::string bytes(document.size(), '\0');
  std::transform(document.begin(), document.end(), bytes.begin(), [](char16_t c) { return char(c); });
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "ombrix highlight: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

const SubcommandRegistration registration({"highlight", kUsage,
                                           "write FILE as syntax-coloured rich text (format by default from the "
                                           "extension: .html/.htm, .js, else plain)",
                                           RunHighlight});

}  // namespace
}  // namespace ombrix::cli

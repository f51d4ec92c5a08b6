// The highlighter through `ombrix highlight`, as a whole process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "addon/format/source_highlighter.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

struct ProcessResult {
  int status;
  std::string out;
  std::string err;
};

class HighlightCommand : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& content) {
    const std::filesystem::path path = m_dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // Runs the binary through the shell with both streams sent to files in m_dir, which each call
  // overwrites, then reads them back. The shell splits the arguments, so one string can carry
  // several.
  ProcessResult Highlight(const std::string& arguments) {
    const std::string command = std::string(OMBRIX_BINARY_DIR) + "/bin/ombrix highlight " + arguments + " >" +
                                (m_dir / "out").string() + " 2>" + (m_dir / "err").string();
    const int status = std::system(command.c_str());
    // -1 marks a run that did not end by a normal exit; no exit status has that value.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read("out"), Read("err")};
  }

 private:
  std::string Read(const std::string& name) {
    std::ostringstream content;
    content << std::ifstream(m_dir / name, std::ios::binary).rdbuf();
    return content.str();
  }

  TempDirectory m_dir;
};

// Narrowing loses nothing as long as characters above 0xFF are already written as number escapes
// in the body; U+00E9 becomes the single byte E9.
std::string Bytes(std::u16string_view body) {
  std::string result;
  for (std::u16string_view part : {kSourceRtfHeader, body, kSourceRtfTrailer}) {
    for (char16_t c : part) result += char(c);
  }
  return result;
}

TEST_F(HighlightCommand, WritesTheDocumentOneBytePerCharacter) {
  const std::string file = Write("a.txt", "if \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\n");
  const ProcessResult run = Highlight("--format js " + file);
  EXPECT_EQ(run.status, 0) << run.err;
  // The input is UTF-8: C3 A9 stays one character, E4 B8 AD is U+4E2D, written as 20013, and the
  // four-byte sequence is U+1F600, written as its surrogates D83D and DE00, 55357 and 56832.
  EXPECT_EQ(run.out, Bytes(u"\\cf4 if\\cf1  \u00E9\\u20013?\\u55357?\\u56832?\\cf1 \\par "));
}

TEST_F(HighlightCommand, TakesTheFormatFromTheExtension) {
  const std::string page = Write("p.html", "<b>");
  EXPECT_EQ(Highlight(page).out, Bytes(u"\\cf6 <b\\cf6 >\\cf1 "));
  const std::string script = Write("s.js", "if");
  EXPECT_EQ(Highlight(script).out, Bytes(u"\\cf4 if"));
  // An explicit format wins over the .js extension, so the keyword gets no colour.
  EXPECT_EQ(Highlight("--format=plain " + script).out, Bytes(u"if"));
}

TEST_F(HighlightCommand, ReportsAMissingFile) {
  const ProcessResult run = Highlight("nowhere.js");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot read 'nowhere.js'"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
}

TEST_F(HighlightCommand, RefusesBadArguments) {
  const std::string file = Write("a.js", "x");
  // In order: an unknown format, an option without its value, an unknown option, no file, and two
  // files. These give 2, while a file that cannot be read gives 1.
  for (const std::string& arguments :
       std::vector<std::string>{"--format rtf " + file, "--format", "--fast " + file, "", file + " " + file}) {
    const ProcessResult run = Highlight(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.err.find("usage: ombrix highlight"), std::string::npos) << arguments;
    EXPECT_TRUE(run.out.empty()) << arguments;
  }
}

}  // namespace
}  // namespace ombrix::test

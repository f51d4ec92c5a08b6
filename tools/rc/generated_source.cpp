/*
 * Builds the text of two outputs: C++ source holding a byte vector as a string literal, and a make
 * rule listing the inputs. GeneratedSource wraps the text from StringLiteral in a function or in
 * an array at namespace scope; DependencyFile sends paths through EscapeForMake. Nothing here
 * writes to disk; the caller stores the returned strings.
 */
#include "tools/rc/generated_source.h"

#include <cstdio>

#include "platform/base/module_resources.h"

namespace ombrix::rc {

namespace {

// The bytes as one string literal of hex escapes (much quicker to compile than a list of
// numbers); the array it initialises has one NUL more than the directory.
std::string StringLiteral(const std::vector<BYTE>& bytes) {
  std::string out;
  out.reserve(bytes.size() * 4 + bytes.size() / 8);
  char escape[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // After 32 bytes the literal is closed and a new one opened; the compiler joins adjacent
    // literals.
    if (i % 32 == 0) out += i ? "\"\n  \"" : "  \"";
    std::snprintf(escape, sizeof escape, "\\x%02x", bytes[i]);
    out += escape;
  }
  // An empty directory still needs a literal: "" has size 1, so sizeof minus 1 gives 0.
  out += bytes.empty() ? "  \"\"" : "\"";
  return out;
}

std::string EscapeForMake(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
    if (c == '$') out.push_back('$');
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string GeneratedSource(const std::vector<BYTE>& directory, const std::filesystem::path& script,
                            const std::string& functionName) {
  std::string out = "// Compiled by ombrix-rc from " + script.filename().string() + ".\n";
  if (!functionName.empty()) {
    out += "#include <vector>\n\nstd::vector<unsigned char> " + functionName + "() {\n";
    out += "  static const unsigned char kDirectory[] =\n" + StringLiteral(directory) + ";\n";
    out += "  return std::vector<unsigned char>(kDirectory, kDirectory + sizeof kDirectory - 1);\n}\n";
    return out;
  }
  out += "#include \"platform/base/module_resources.h\"\n\nnamespace {\n\n";
  out += "alignas(16) __attribute__((section(\"" + std::string(kernel::kResourceSectionName) +
         "\"), used)) const unsigned char kDirectory[] =\n";
  out += StringLiteral(directory) + ";\n\n";
  out += "const ombrix::kernel::ModuleResources kResources(kDirectory, sizeof kDirectory - 1);\n\n}  // namespace\n";
  return out;
}

std::string DependencyFile(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs) {
  // The target keeps the caller's spelling, while the inputs become absolute.
  std::string out = EscapeForMake(output.string()) + ":";
  for (const auto& input : inputs) out += " \\\n  " + EscapeForMake(std::filesystem::absolute(input).string());
  return out + "\n";
}

}  // namespace ombrix::rc

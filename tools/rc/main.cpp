// ombrix-rc: compiles a resource script into a C++ source for the module it belongs to.
//   ombrix-rc input.rc -o output.cpp [-I folder]... [--depfile output.d] [--function name]
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/rc/compiler.h"
#include "tools/rc/generated_source.h"

namespace {

int Usage() {
  std::cerr << "usage: ombrix-rc input.rc -o output.cpp [-I folder]... [--depfile output.d] [--function name]\n";
  return 2;
}

// Binary mode keeps line ends as written, and trunc replaces an earlier output.
bool WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

}  // namespace

// Exit codes are 2 for a bad command line, 1 for a compile or write failure and 0 for success.
int main(int argc, char** argv) {
  std::filesystem::path input, output, depfile;
  std::vector<std::filesystem::path> includes;
  std::string function;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Takes the next argument and moves i past it, so that the loop does not read it again as an
    // option; after a trailing -o it answers null and the usage text is shown.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (argument == "-o" || argument == "-I" || argument == "--depfile" || argument == "--function") {
      const char* given = value();
      if (!given) return Usage();
      if (argument == "-o") output = given;
      else if (argument == "-I") includes.emplace_back(given);
      else if (argument == "--depfile") depfile = given;
      else function = given;
    } else if (argument.starts_with("-I") && argument.size() > 2) {
      includes.emplace_back(argument.substr(2));
    } else if (input.empty() && !argument.starts_with("-")) {
      // The first argument without a dash is the script; a second one ends in the usage text.
      input = argument;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();

  try {
    ombrix::rc::DiskFiles files;
    // Compiling comes before the output is opened, so a script error leaves an earlier output
    // untouched.
    const auto result = ombrix::rc::Compile(input, includes, files);
    if (!WriteFile(output, ombrix::rc::GeneratedSource(result.directory, input, function))) {
      std::cerr << "ombrix-rc: cannot write " << output << "\n";
      return 1;
    }
    // Written after the source, which it names as its target.
    if (!depfile.empty() && !WriteFile(depfile, ombrix::rc::DependencyFile(output, result.dependencies))) {
      std::cerr << "ombrix-rc: cannot write " << depfile << "\n";
      return 1;
    }
  } catch (const ombrix::rc::CompileError& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}

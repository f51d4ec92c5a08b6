// The preprocessor of resource scripts: comments, #include (scripts in full; headers (.h,
// .c) for their #define lines only), object-like #define and #undef, #if / #ifdef /
// #ifndef / #elif / #else / #endif, and the predefined names of style_names.h. Includes of
// the system's headers (windows.h, afxres.h, ...) are satisfied by that table. Sources are
// read as UTF-16 with a byte-order mark, as UTF-8 with a mark, with
// "#pragma code_page(65001)" or when they are valid UTF-8, and as Windows-1252 otherwise.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/rc/source_files.h"
#include "tools/rc/token.h"

namespace ombrix::rc {

class Preprocessor {
 public:
  Preprocessor(SourceFiles& files, std::vector<std::filesystem::path> includeDirectories);

  // The tokens of the script and of everything it includes, ending in one End token.
  std::vector<Token> Run(const std::filesystem::path& script);
  // Every file read, the script first.
  const std::vector<std::filesystem::path>& Dependencies() const { return m_dependencies; }
  // Where a file named by the script lies: beside the file that names it, then in the
  // include folders. Nothing when it is in none of them.
  std::optional<std::filesystem::path> Locate(const std::filesystem::path& name, const std::filesystem::path& from);

 private:
  struct Condition {
    bool active;       // lines of this branch are processed
    bool taken;        // a branch of this group was active already
    bool parentActive;
  };

  void ProcessFile(const std::filesystem::path& path, const Location& includedFrom, bool directivesOnly, int depth);
  void Directive(std::string_view line, const Location& where, bool directivesOnly, int depth);
  void Include(std::string_view argument, const Location& where, int depth);
  bool Evaluate(std::string_view expression, const Location& where);
  bool IsDefined(const std::string& name) const;
  bool Active() const { return m_conditions.empty() || m_conditions.back().active; }
  void Tokenize(std::string_view text, const Location& where, std::vector<Token>& out, std::set<std::string>& expanding);

  SourceFiles& m_files;
  std::vector<std::filesystem::path> m_includeDirectories;
  std::map<std::string, std::string> m_macros;
  std::set<std::string> m_undefined;  // predefined names the script has undefined
  std::vector<Condition> m_conditions;
  std::vector<Token> m_tokens;
  std::vector<std::filesystem::path> m_dependencies;
};

}  // namespace ombrix::rc

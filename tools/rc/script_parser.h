// The statements of a resource script, compiled into a resource directory: LANGUAGE,
// STRINGTABLE, VERSIONINFO, DIALOGEX (and DIALOG, written in the extended form), MENU,
// BITMAP, ICON, RCDATA and custom types with their data from a file or inline.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/base/dialog_template.h"
#include "platform/base/menu_template.h"
#include "platform/base/resource_writer.h"
#include "platform/base/version_block.h"
#include "tools/rc/preprocessor.h"
#include "tools/rc/token.h"

namespace ombrix::rc {

class ScriptParser {
 public:
  ScriptParser(std::vector<Token> tokens, Preprocessor& preprocessor, SourceFiles& files);

  // Throws CompileError at the first fault.
  resources::DirectoryWriter Parse();
  // The data files that the script named.
  const std::vector<std::filesystem::path>& DataFiles() const { return m_dataFiles; }

 private:
  const Token& Peek(std::size_t ahead = 0) const;
  const Token& Next();
  bool AcceptKeyword(std::string_view keyword);
  bool AcceptComma();
  void ExpectComma();
  void ExpectBegin();
  bool AtBegin() const;
  bool AtEnd() const;
  [[noreturn]] void Fail(const Token& at, const std::string& message) const;

  long long Number();
  WORD Word();
  // A style list: terms joined by '|', each may be NOT term; applied to the initial value.
  DWORD Flags(DWORD initial);
  std::u16string String();
  resources::ResourceKey Key();
  void SkipMemoryOptions();

  void Statement();
  void Add(const Token& at, const resources::ResourceKey& type, const resources::ResourceKey& name,
           std::vector<BYTE> data);
  void StringTable();
  void VersionInfo(const Token& at, const resources::ResourceKey& name);
  void VersionChildren(std::vector<resources::VersionNode>& children, int depth);
  void Dialog(const Token& at, const resources::ResourceKey& name, bool extended);
  void DialogControl(resources::DialogTemplate& dialog, bool extended);
  void Menu(const Token& at, const resources::ResourceKey& name);
  void MenuItems(std::vector<resources::MenuItemTemplate>& items, int depth);
  WORD MenuOptions();
  void FileResource(const Token& at, const resources::ResourceKey& type, const resources::ResourceKey& name);
  void InlineData(const Token& at, const resources::ResourceKey& type, const resources::ResourceKey& name);
  std::string ReadDataFile(const Token& fileName);

  std::vector<Token> m_tokens;
  std::size_t m_position = 0;
  Preprocessor& m_preprocessor;
  SourceFiles& m_files;
  resources::DirectoryWriter m_writer;
  WORD m_language;
  WORD m_nextIconId = 1;
  std::vector<std::filesystem::path> m_dataFiles;
};

}  // namespace ombrix::rc

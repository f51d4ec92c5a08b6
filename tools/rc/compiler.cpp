/*
 * Runs the stages in order: the preprocessor turns the script into tokens, and the parser builds
 * the directory from them.
 */
#include "tools/rc/compiler.h"

#include "tools/rc/preprocessor.h"
#include "tools/rc/script_parser.h"

namespace ombrix::rc {

CompileResult Compile(const std::filesystem::path& script, const std::vector<std::filesystem::path>& includeDirectories,
                      SourceFiles& files) {
  Preprocessor preprocessor(files, includeDirectories);
  ScriptParser parser(preprocessor.Run(script), preprocessor, files);
  CompileResult result;
  result.directory = parser.Parse().Finish();
  result.dependencies = preprocessor.Dependencies();
  // Appended after Parse, because the parser meets the data files only while it works through the
  // script.
  result.dependencies.insert(result.dependencies.end(), parser.DataFiles().begin(), parser.DataFiles().end());
  return result;
}

}  // namespace ombrix::rc

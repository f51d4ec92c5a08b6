/*
 * Runs registrar scripts against an isolated registry and compares the exported text with what the
 * script should leave behind. A script names a hive and nested keys, and the mode decides whether
 * they are written or removed. The fixture passes the %MODULE% replacement and keeps the error
 * text of the last run. The remaining tests cover syntax errors, which must leave the registry
 * untouched, and the lines reported to an observer.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/text_conversion.h"
#include "platform/com/registrar.h"
#include "platform/com/registrar_log.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_export.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

using com::RegistrarMode;
using com::RegistrarReplacement;
using com::RunRegistrarScript;

// Scripts write this as %MODULE%; the lookup ignores case, so the spelling here need not match.
const std::vector<RegistrarReplacement> kModule = {{u"Module", u"/opt/ombrix/libombrix.so"}};

// Uses each construct the later tests rely on. NoRemove marks shared keys that unregistering
// keeps, ForceRemove empties a key before writing it, and val sets a named value where a bare name
// makes a subkey. The value types are s for text, d for a 32-bit number and b for bytes.
// 'Implemented Categories' is quoted because of its space.
constexpr const char16_t* kClassScript = uR"(HKCR
{
	Sample.Thing.1 = s 'Sample Thing'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
	}
	NoRemove CLSID
	{
		ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Sample Thing'
		{
			ProgID = s 'Sample.Thing.1'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'Implemented Categories'
			val AppID = s '{AAAAAAAA-0000-0000-0000-000000000000}'
		}
	}
}
HKLM
{
	NoRemove SOFTWARE
	{
		NoRemove Samples
		{
			ForceRemove Thing = s 'Sample BHO'
			{
				val NoExplorer = d '1'
				val Mask = d 0x10
				val Blob = b '00FF'
			}
		}
	}
}
)";

// A failed export becomes text such as "error 2", so a test can compare a missing key like any
// other result.
std::string Export(HKEY hive, const std::u16string& path = u"") {
  std::string text;
  const LONG result = registry::ExportKey({hive, path}, text);
  return result == ERROR_SUCCESS ? text : "error " + std::to_string(result);
}

// Joins the three hives into one string, so that any stray key or value in them shows up in a
// comparison.
std::string Everything() { return Export(HKEY_CLASSES_ROOT) + Export(HKEY_CURRENT_USER) + Export(HKEY_LOCAL_MACHINE); }

class Registrar : public ::testing::Test {
 protected:
  // Leaves its message in error, which the assertions print on failure.
  HRESULT Run(std::u16string_view script, RegistrarMode mode = RegistrarMode::Register) {
    return RunRegistrarScript(script, mode, kModule, &error);
  }

  // Holds the registry the scripts write to, and each test gets a new one.
  IsolatedMachine machine;
  std::string error;
};

TEST_F(Registrar, RegisterWritesEveryKeyAndValueWithReplacements) {
  ASSERT_EQ(Run(kClassScript), S_OK) << error;
  // The export lists subkeys by name, so CLSID precedes Sample.Thing.1 although the script writes
  // it second. Values keep the order in which they were written, as NoExplorer, Mask and Blob show
  // below.
  EXPECT_EQ(Export(HKEY_CLASSES_ROOT),
            "[HKEY_CLASSES_ROOT]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4444-555555555555}]\n"
            "@=\"Sample Thing\"\n\"AppID\"=\"{AAAAAAAA-0000-0000-0000-000000000000}\"\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Implemented Categories]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32]\n"
            "@=\"/opt/ombrix/libombrix.so\"\n\"ThreadingModel\"=\"Apartment\"\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4444-555555555555}\\ProgID]\n"
            "@=\"Sample.Thing.1\"\n\n"
            "[HKEY_CLASSES_ROOT\\Sample.Thing.1]\n@=\"Sample Thing\"\n\n"
            "[HKEY_CLASSES_ROOT\\Sample.Thing.1\\CLSID]\n@=\"{11111111-2222-3333-4444-555555555555}\"\n\n");
  EXPECT_EQ(Export(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Samples\\Thing"),
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Samples\\Thing]\n"
            "@=\"Sample BHO\"\n\"NoExplorer\"=dword:00000001\n\"Mask\"=dword:00000010\n\"Blob\"=hex:00,ff\n\n");
}

TEST_F(Registrar, RegisteringTwiceGivesTheSameContent) {
  ASSERT_EQ(Run(kClassScript), S_OK) << error;
  const std::string once = Everything();
  // The second run meets existing keys: ForceRemove clears its key and fills it again, and the
  // other keys are written over.
  ASSERT_EQ(Run(kClassScript), S_OK) << error;
  EXPECT_EQ(Everything(), once);
}

TEST_F(Registrar, ForceRemoveClearsWhatWasThereBefore) {
  // Seeds {X} with a subkey and a value that the next script does not mention, so only ForceRemove
  // can make them disappear.
  ASSERT_EQ(Run(uR"(HKCR { NoRemove CLSID { {X} { Stale = s 'old' val Extra = s 'x' } } })"), S_OK) << error;
  ASSERT_EQ(Run(uR"(HKCR { NoRemove CLSID { ForceRemove {X} = s 'new' } })"), S_OK) << error;
  EXPECT_EQ(Export(HKEY_CLASSES_ROOT, u"CLSID\\{X}"), "[HKEY_CLASSES_ROOT\\CLSID\\{X}]\n@=\"new\"\n\n");
}

TEST_F(Registrar, UnregisterRemovesTheScriptsKeysAndKeepsNoRemoveKeys) {
  // Other belongs to no later script. It survives because CLSID is marked NoRemove and
  // unregistering goes into it instead of deleting it.
  ASSERT_EQ(Run(uR"(HKCR { NoRemove CLSID { Other = s 'someone else' } })"), S_OK) << error;
  ASSERT_EQ(Run(kClassScript), S_OK) << error;
  ASSERT_EQ(Run(kClassScript, RegistrarMode::Unregister), S_OK) << error;
  EXPECT_EQ(Export(HKEY_CLASSES_ROOT),
            "[HKEY_CLASSES_ROOT]\n\n[HKEY_CLASSES_ROOT\\CLSID]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\Other]\n@=\"someone else\"\n\n");
  // SOFTWARE and Samples stay although they are empty now: NoRemove keeps the key itself, while
  // Thing goes.
  EXPECT_EQ(Export(HKEY_LOCAL_MACHINE),
            "[HKEY_LOCAL_MACHINE]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Samples]\n\n");
  // Unregistering what is not there is no failure.
  EXPECT_EQ(Run(kClassScript, RegistrarMode::Unregister), S_OK) << error;
}

TEST_F(Registrar, UnregisterRemovesAPlainKeyWithAllItsContent) {
  ASSERT_EQ(Run(kClassScript), S_OK) << error;
  // Adds a subkey and a value after the first registration, to see what a shorter script takes
  // away.
  ASSERT_EQ(Run(uR"(HKCR { Sample.Thing.1 { Added = s 'later' } NoRemove CLSID { val Named = s 'x' } })"), S_OK)
      << error;
  // Sample.Thing.1 is named without its content, yet its whole tree goes, including Added. CLSID
  // stays, and inside it only the named value is removed.
  ASSERT_EQ(Run(uR"(HKCR { Sample.Thing.1 NoRemove CLSID { val Named = s 'x' } })", RegistrarMode::Unregister), S_OK)
      << error;
  // 2 is ERROR_FILE_NOT_FOUND: the key no longer exists.
  EXPECT_EQ(Export(HKEY_CLASSES_ROOT, u"Sample.Thing.1"), "error 2");
  // The class key under CLSID was not named in the unregister script, so it is left complete.
  EXPECT_EQ(Export(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\ProgID"),
            "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4444-555555555555}\\ProgID]\n@=\"Sample.Thing.1\"\n\n");
  std::string text;
  ASSERT_EQ(registry::ExportKey({HKEY_CLASSES_ROOT, u"CLSID"}, text), ERROR_SUCCESS);
  EXPECT_EQ(text.find("Named"), std::string::npos);
}

TEST_F(Registrar, QuotingReplacementsAndKeywordsFollowTheLanguage) {
  const std::vector<RegistrarReplacement> replacements = {{u"MODULE_RAW", u"C:\\x.dll"}, {u"Name", u"N"}};
  // Covers several rules at once: keywords, hive names and replacement names ignore case, ''
  // inside quotes is one quote, and %% is one percent sign. A replacement also works in a value
  // name, so '%name%' becomes N. The export doubles the backslash, so the stored text is C:\x.dll.
  ASSERT_EQ(RunRegistrarScript(uR"(hkey_current_user { noremove 'Key ''quoted''' { VAL '%name%' = S '100%% %Module_Raw%' } })",
                               RegistrarMode::Register, replacements, &error),
            S_OK)
      << error;
  EXPECT_EQ(Export(HKEY_CURRENT_USER, u"Key 'quoted'"),
            "[HKEY_CURRENT_USER\\Key 'quoted']\n\"N\"=\"100% C:\\\\x.dll\"\n\n");
}

// One malformed script and the message it must produce.
struct BadScript {
  const char* what;
  const char16_t* script;
  // Counted from 1, at the place where the parser notices the error, which can be after the place
  // that caused it.
  int line;
  // A part of the message, not the whole of it.
  const char* says;
};

class RegistrarSyntax : public Registrar, public ::testing::WithParamInterface<BadScript> {};

TEST_P(RegistrarSyntax, IsRefusedNamingTheLineAndWritesNothing) {
  std::vector<std::string> reported;
  // The observer refers to the local vector, so the previous one is put back before the test ends.
  // The check in between is an EXPECT, because an ASSERT would return early and skip that.
  const auto previous = com::SetRegistrarObserver([&](std::string_view line) { reported.emplace_back(line); });
  EXPECT_EQ(Run(GetParam().script), DISP_E_EXCEPTION);
  com::SetRegistrarObserver(previous);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(error.rfind("line " + std::to_string(GetParam().line) + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
  // The error is the only line reported; no key is announced as written.
  EXPECT_EQ(reported, std::vector<std::string>{"error: " + error});
  // The three hives are still empty, even for scripts whose first entries were correct.
  EXPECT_EQ(Everything(), "[HKEY_CLASSES_ROOT]\n\n[HKEY_CURRENT_USER]\n\n[HKEY_LOCAL_MACHINE]\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrarSyntax,
    ::testing::Values(
        BadScript{"UnknownHive", u"HKCR { A }\nHKU { B }", 2, "expected a hive"},
        BadScript{"MissingOpen", u"HKCR\nCLSID", 2, "expected '{' after the hive HKCR"},
        BadScript{"MissingClose", u"HKCR {\n  A {\n    B\n", 4, "missing '}' for the block opened on line 2"},
        BadScript{"UnknownType", u"HKCR {\n A = x 'text'\n}", 2, "expected a value type"},
        BadScript{"NoValue", u"HKCR {\n A = s\n}", 3, "expected the value after 's'"},
        BadScript{"BadNumber", u"HKCR {\n A {\n  val N = d 'ten'\n }\n}", 3, "32-bit number"},
        BadScript{"BadBytes", u"HKCR { A = b 'F' }", 1, "hexadecimal bytes"},
        BadScript{"OpenQuote", u"HKCR {\n A = s 'never closed\n}", 2, "quoted text is not closed"},
        BadScript{"ValOutsideKey", u"HKCR {\n val X = s 'y'\n}", 2, "belongs inside a key"},
        BadScript{"ValWithoutEquals", u"HKCR { A {\n val X s 'y' } }", 2, "expected '=' after the value name X"},
        BadScript{"ValueOnHive", u"HKCR = s 'x'", 1, "expected '{'"},
        BadScript{"EmptyName", u"HKCR { '' }", 1, "a name cannot be empty"},
        BadScript{"UnknownReplacement", u"HKCR {\n A = s 'ok'\n B = s '%NOPE%'\n}", 3, "%NOPE%"},
        BadScript{"ReplacedNumber", u"HKCR {\n A = s 'ok'\n B = d '%MODULE%'\n}", 3, "no 32-bit number"},
        BadScript{"LoneReplacementSign", u"HKCR {\n A = s '50%'\n}", 2, "without its closing"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Registrar, ReportsWhatItWroteOnlyOnceCommitted) {
  std::vector<std::string> reported;
  const auto previous = com::SetRegistrarObserver([&](std::string_view line) { reported.emplace_back(line); });
  // Registering reports each key before its values, from the outside in. The number 7 needs no
  // quotes.
  ASSERT_EQ(Run(u"HKCU { NoRemove Software { Thing = s 'x' { val N = d 7 } } }"), S_OK) << error;
  // Unregistering reports just the key it removed; Software is kept by NoRemove and gets no line.
  ASSERT_EQ(Run(u"HKCU { NoRemove Software { Thing } }", RegistrarMode::Unregister), S_OK) << error;
  com::SetRegistrarObserver(previous);
  EXPECT_EQ(reported, (std::vector<std::string>{"+ [HKEY_CURRENT_USER\\Software]",
                                                "+ [HKEY_CURRENT_USER\\Software\\Thing]",
                                                "+ HKEY_CURRENT_USER\\Software\\Thing @ = x",
                                                "+ HKEY_CURRENT_USER\\Software\\Thing N = 7",
                                                "- [HKEY_CURRENT_USER\\Software\\Thing]"}));
}

TEST_F(Registrar, ADamagedRegistryFailsTheScript) {
  // Overwrites the registry file with 5000 bytes that are no registry, before the script opens it.
  std::ofstream(machine.registry(), std::ios::binary) << std::string(5000, '!');
  EXPECT_EQ(Run(kClassScript), HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT));
  // 1015 is the Windows code ERROR_REGISTRY_CORRUPT, so the message carries the cause as well as
  // the HRESULT does.
  EXPECT_NE(error.find("1015"), std::string::npos) << error;
}

}  // namespace
}  // namespace ombrix::test

/*
 * Checks ParseTypeLibrarySource, which turns interface definition text into a description of a
 * library or into an error with a line number. One test walks through the description of a good
 * source, one covers byte order marks and Windows line ends, and one runs a table of faulty
 * sources. InLibrary and InInterface wrap the faulty fragments in a correct frame of fixed height,
 * which is what makes the expected line numbers predictable.
 */
#include "platform/com/typelib_source.h"

#include <gtest/gtest.h>

namespace {

using ombrix::com::MemberKind;
using ombrix::com::ParseTypeLibrarySource;

// Mixes what the parser must skip, such as comments, import, #include and importlib, with what it
// must keep. The tests find members by position, so their order matters.
constexpr char kGood[] = R"(// A library as a module carries it.
import "oaidl.idl";
#include "olectl.h"

[
  object,
  uuid(6A1E0F10-0000-4000-8000-0000000000A1),
  dual,
  helpstring("ILogger Interface"),
  pointer_default(unique)
]
interface ILogger : IDispatch
{
  [id(1), helpstring("method About")] HRESULT About();
  [id(2), vararg] HRESULT log([in] SAFEARRAY(VARIANT) psarray);
  [id(7), vararg] HRESULT assert([in] VARIANT isValid, [in] SAFEARRAY(VARIANT) psarray);
  [id(15)] HRESULT profile([in, optional] VARIANT title);
  [id(0x64), propget] HRESULT provider([out, retval] BSTR* pVal);
  [id(0x64), propput] HRESULT provider([in] BSTR pVal);
  [id(-5)] HRESULT Mix([in] long a, [in] double b, [in] VARIANT_BOOL c, [in] IDispatch* d, [out, retval] VARIANT* r);
};

[uuid(6A1E0F10-0000-4000-8000-0000000000B1), version(1.2), helpstring("Test 1.2 Type Library")]
library TestLib
{
  importlib("stdole2.tlb");
  /* a block
     comment */
  [uuid(6A1E0F10-0000-4000-8000-0000000000C1), helpstring("Logger Class")]
  coclass Logger
  {
    [default] interface ILogger;
  };
};
)";

TEST(TypeLibrarySource, GoodSourceDescribesTheLibrary) {
  auto parsed = ParseTypeLibrarySource(kGood);
  // The library is empty on failure, so the parser's message is printed and the test stops before
  // dereferencing it.
  ASSERT_TRUE(parsed.library) << parsed.error.message;
  const auto& library = *parsed.library;
  EXPECT_EQ(library.name, u"TestLib");
  EXPECT_EQ(library.libid, ombrix::com::MakeGuid("6A1E0F10-0000-4000-8000-0000000000B1"));
  EXPECT_EQ(library.majorVersion, 1);
  EXPECT_EQ(library.minorVersion, 2);
  EXPECT_EQ(library.helpString, u"Test 1.2 Type Library");

  ASSERT_EQ(library.interfaces.size(), 1u);
  const auto& logger = library.interfaces[0];
  EXPECT_EQ(logger.name, u"ILogger");
  EXPECT_TRUE(logger.dual);
  EXPECT_TRUE(logger.dispatchable);
  EXPECT_EQ(logger.helpString, u"ILogger Interface");
  // The property provider counts twice, once for reading and once for writing, which makes seven
  // members from six names.
  ASSERT_EQ(logger.members.size(), 7u);
  EXPECT_EQ(logger.members[0].helpString, u"method About");
  EXPECT_TRUE(logger.members[0].parameters.empty());
  const auto& assertMember = logger.members[2];
  EXPECT_EQ(assertMember.name, u"assert");
  EXPECT_EQ(assertMember.id, 7);
  EXPECT_TRUE(assertMember.vararg);
  ASSERT_EQ(assertMember.parameters.size(), 2u);
  EXPECT_EQ(assertMember.parameters[0].type, VT_VARIANT);
  // A SAFEARRAY(VARIANT) is described by the array flag combined with its element type.
  EXPECT_EQ(assertMember.parameters[1].type, VT_ARRAY | VT_VARIANT);
  EXPECT_EQ(assertMember.parameters[1].name, u"psarray");
  EXPECT_TRUE(logger.members[3].parameters[0].optional);
  const auto& getter = logger.members[4];
  EXPECT_EQ(getter.kind, MemberKind::PropertyGet);
  // The source writes the id in hexadecimal: 0x64 is 100.
  EXPECT_EQ(getter.id, 100);
  EXPECT_TRUE(getter.HasResult());
  // The one parameter is the return value, so it counts as a result and not as an input. Its type
  // is recorded as VT_BSTR, without the pointer.
  EXPECT_EQ(getter.InputCount(), 0u);
  EXPECT_EQ(getter.parameters[0].type, VT_BSTR);
  EXPECT_EQ(logger.members[5].kind, MemberKind::PropertyPut);
  const auto& mix = logger.members[6];
  // Negative ids are accepted and keep their sign.
  EXPECT_EQ(mix.id, -5);
  std::vector<VARTYPE> types;
  for (const auto& p : mix.parameters) types.push_back(p.type);
  // The types follow the declaration order a, b, c, d, r, and the VARIANT* result is again
  // recorded without its pointer.
  EXPECT_EQ(types, (std::vector<VARTYPE>{VT_I4, VT_R8, VT_BOOL, VT_DISPATCH, VT_VARIANT}));

  ASSERT_EQ(library.coclasses.size(), 1u);
  EXPECT_EQ(library.coclasses[0].name, u"Logger");
  EXPECT_EQ(library.coclasses[0].helpString, u"Logger Class");
  ASSERT_EQ(library.coclasses[0].interfaces.size(), 1u);
  EXPECT_TRUE(library.coclasses[0].interfaces[0].isDefault);
  // Comparing addresses shows that the lookup returns the stored interface itself and not a copy.
  EXPECT_EQ(library.FindInterface(logger.iid), &logger);
}

TEST(TypeLibrarySource, ByteOrderMarkAndWindowsLineEndsAreAccepted) {
  auto parsed = ParseTypeLibrarySource("\xEF\xBB\xBF[uuid(6A1E0F10-0000-4000-8000-0000000000B1)]\r\nlibrary L\r\n{\r\n};\r\n");
  ASSERT_TRUE(parsed.library) << parsed.error.message;
  EXPECT_EQ(parsed.library->name, u"L");
  auto bad = ParseTypeLibrarySource("\xEF\xBB\xBF[uuid(6A1E0F10-0000-4000-8000-0000000000B1)]\r\nlibrary L\r\n{\r\n  oops\r\n};");
  EXPECT_EQ(bad.error.line, 4);
}

struct BadSource {
  const char* name;
  const char* source;
  int line;
  const char* words;  // part of the message
};

constexpr char kLibraryHead[] = "[uuid(6A1E0F10-0000-4000-8000-0000000000B1)]\nlibrary L\n{\n";

std::string InLibrary(const std::string& body) { return kLibraryHead + body + "};\n"; }

std::string InInterface(const std::string& methods) {
  return InLibrary("[uuid(6A1E0F10-0000-4000-8000-0000000000A1), dual]\ninterface I : IDispatch\n{\n" + methods + "};\n");
}

TEST(TypeLibrarySource, BadSourcesNameTheirLine) {
  // Each row holds a name for failure output, the source, and words the message must contain. The
  // unclosed library drops the last three characters, "};" and the line break, leaving just the
  // head. The duplicate name case uses A and a, as member names are compared without regard to
  // case.
  const std::string sources[][3] = {
      {"no library", "[uuid(6A1E0F10-0000-4000-8000-0000000000A1)] interface I : IDispatch {};\n", "no library"},
      {"library without uuid", "library L {};", "no uuid"},
      {"malformed uuid", "[uuid(6A1E0F10-0000-4000-8000)]\nlibrary L {};", "malformed uuid"},
      {"unknown attribute", "\n\n[uuid(6A1E0F10-0000-4000-8000-0000000000B1), shiny]\nlibrary L {};", "shiny"},
      {"unclosed library", InLibrary("").substr(0, InLibrary("").size() - 3), "not closed"},
      {"method without id", InInterface("HRESULT A();\n"), "no id"},
      {"unknown type", InInterface("[id(1)] HRESULT A([in] widget w);\n"), "unknown type 'widget'"},
      {"optional non-variant", InInterface("[id(1)] HRESULT A([in, optional] BSTR s);\n"), "optional"},
      {"retval not last", InInterface("[id(1)] HRESULT A([out, retval] BSTR* r, [in] long x);\n"), "last"},
      {"retval not a pointer", InInterface("[id(1)] HRESULT A([out, retval] BSTR r);\n"), "pointer"},
      {"out without retval", InInterface("[id(1)] HRESULT A([out] BSTR* r);\n"), "retval"},
      {"vararg without array", InInterface("[id(1), vararg] HRESULT A([in] VARIANT v);\n"), "SAFEARRAY(VARIANT)"},
      {"getter without result", InInterface("[id(1), propget] HRESULT A();\n"), "no [out, retval]"},
      {"duplicate dispid", InInterface("[id(1)] HRESULT A();\n[id(1)] HRESULT B();\n"), "used twice"},
      {"duplicate name", InInterface("[id(1)] HRESULT A();\n[id(2)] HRESULT a();\n"), "declared twice"},
      {"not HRESULT", InInterface("[id(1)] long A();\n"), "HRESULT"},
      {"missing semicolon", InInterface("[id(1)] HRESULT A()\n[id(2)] HRESULT B();\n"), "expected ';'"},
      {"coclass of unknown interface", InLibrary("[uuid(6A1E0F10-0000-4000-8000-0000000000C1)]\ncoclass C\n{\n"
                                                 "  [default] interface IMissing;\n};\n"),
       "IMissing"},
      {"unterminated string", "[uuid(6A1E0F10-0000-4000-8000-0000000000B1), helpstring(\"open)]\nlibrary L {};",
       "unterminated string"},
      {"unterminated comment", "/* never closed\n\nlibrary", "unterminated comment"},
      {"bad base", InLibrary("[uuid(6A1E0F10-0000-4000-8000-0000000000A1)]\ninterface I : IWidget\n{\n};\n"), "base"},
  };
  const int lines[] = {2, 1, 1, 3, 4, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 7, 8, 7, 1, 1, 5};
  // Stops the build when a row is added to one table and not to the other.
  static_assert(std::size(lines) == std::size(sources));
  for (std::size_t i = 0; i < std::size(sources); ++i) {
    const auto& [name, source, words] = sources[i];
    auto parsed = ParseTypeLibrarySource(source);
    ASSERT_FALSE(parsed.library) << name;
    EXPECT_EQ(parsed.error.line, lines[i]) << name << ": " << parsed.error.message;
    EXPECT_NE(parsed.error.message.find(words), std::string::npos) << name << ": " << parsed.error.message;
    // rfind with position 0 can match only at the very start, so this requires the message to
    // begin with the line prefix.
    EXPECT_EQ(parsed.error.message.rfind("line " + std::to_string(lines[i]) + ": ", 0), 0u) << parsed.error.message;
  }
}

}  // namespace

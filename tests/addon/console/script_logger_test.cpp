// The console object as page scripts reach it: through IDispatch, with the script's
// argument object as the single vararg value.
#include "addon/console/script_logger.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "addon/module/com_module.h"
#include "platform/com/class_factory.h"
#include "addon/module/live_helper_object.h"
#include "addon/module/module_helpers.h"
#include "platform/user/automation.h"
#include "tests/support/dialog_operator.h"
#include "tests/support/dispatch_call.h"
#include "tests/support/script_arguments.h"

namespace {

using namespace ombrix::test;
using ombrix::com::ComPtr;

// Plays the helper object that receives console entries. Init is given the COM identity, while
// entries arrive through the IEntrySink pointer registered with it; the registration ties the two
// together for as long as this object lives.
class RecordingHelper : public IEntrySink {
 public:
  RecordingHelper() : m_identity(NewArgumentsObject({})) { RegisterLiveHelperObject(m_identity, this); }
  ~RecordingHelper() {
    // Unregistered first, while the identity still holds its reference, so that the table does not
    // name a released object.
    UnregisterLiveHelperObject(this);
    m_identity->Release();
  }
  void AddEntry(std::unique_ptr<CJSErrorInfo> entry) override { entries.push_back(std::move(entry)); }
  IDispatch* identity() const { return m_identity; }

  std::vector<std::unique_ptr<CJSErrorInfo>> entries;

 private:
  IDispatch* m_identity;
};

// Borrows the pointer: no AddRef is made, so the caller keeps its reference and must not pass the
// result to VariantClear, which would release it.
VARIANT Unknown(IUnknown* object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = object;
  return v;
}

VARIANT Dispatch(IDispatch* object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = object;
  return v;
}

ComPtr<IDispatch> NewConsole() {
  ComPtr<IDispatch> console;
  EXPECT_EQ(ombrix::com::ComObject<CScriptLogger>::CreateInstance(g_comModule, nullptr, IID_IDispatch,
                                                                   console.ReleaseAndGetVoidAddress()),
            S_OK);
  return console;
}

class ScriptLoggerTest : public testing::Test {
 protected:
  void SetUp() override {
    m_console = NewConsole();
    ASSERT_EQ(CallMethod(m_console.Get(), u"Init", {Unknown(m_helper.identity())}), S_OK);
  }

  // console.<method>(values...) as the wrapper script forwards it.
  void Call(const std::u16string& method, const std::vector<ScriptValue>& values) {
    IDispatch* arguments = NewArgumentsObject(values);
    EXPECT_EQ(CallMethod(m_console.Get(), method, {Dispatch(arguments)}), S_OK);
    arguments->Release();
  }
  // Passes the value as the parameter itself, for methods such as time, count and dir that take
  // one title or object instead of an argument list.
  void CallWith(const std::u16string& method, const ScriptValue& value) {
    VARIANT v = ToVariant(value);
    EXPECT_EQ(CallMethod(m_console.Get(), method, {v}), S_OK);
    VariantClear(&v);
  }
  std::vector<std::pair<int, std::u16string>> Entries() const {
    std::vector<std::pair<int, std::u16string>> list;
    for (const auto& entry : m_helper.entries) {
      EXPECT_EQ(entry->m_nKind, KindConsole);
      list.emplace_back(entry->m_nLevel, entry->m_strText);
    }
    return list;
  }

  // Declared before m_console, so it is destroyed later and is still there when the fixture lets
  // go of the console.
  RecordingHelper m_helper;
  ComPtr<IDispatch> m_console;
};

// In these cases %s and %d take the next argument's text whatever its type, so %d gives 2.5 or a
// word unchanged. A placeholder without an argument becomes undefined, %% stays as two signs, and
// forms such as %x or %5d stay as written while the argument is appended after a space. An
// argument that cannot be converted ends the text but the entry is still logged: a, b,
// Unconvertible, c gives "a b " with the separator already written.
TEST_F(ScriptLoggerTest, FormatsArgumentsLikePrintf) {
  const struct {
    std::vector<ScriptValue> arguments;
    std::optional<std::u16string> text;  // nothing: no entry
  } cases[] = {
      {{std::u16string(u"a"), std::u16string(u"b"), 3}, u"a b 3"},
      {{std::u16string(u"%s is %d"), std::u16string(u"x"), 5}, u"x is 5"},
      {{std::u16string(u"%s and %s"), std::u16string(u"x")}, u"x and undefined"},
      {{std::u16string(u"100%")}, u"100%"},
      {{std::u16string(u"50%% off")}, u"50%% off"},
      {{std::u16string(u"%x|%5d"), 1}, u"%x|%5d 1"},
      {{std::u16string(u"%s"), std::u16string(u"a"), std::u16string(u"b")}, u"a b"},
      {{}, u""},
      {{std::u16string(u"a"), std::u16string(u"b"), Unconvertible{}, std::u16string(u"c")}, u"a b "},
      {{std::u16string(u"%d%%"), 2.5}, u"2.5%%"},
      {{std::u16string(u"%d"), std::u16string(u"text")}, u"text"},
      {{true, false, Undefined{}}, u"True False "},
      {{Unconvertible{}, std::u16string(u"b")}, u""},
  };
  for (const auto& c : cases) {
    m_helper.entries.clear();
    Call(u"log", c.arguments);
    if (!c.text) {
      EXPECT_TRUE(m_helper.entries.empty());
      continue;
    }
    ASSERT_EQ(m_helper.entries.size(), 1u);
    EXPECT_EQ(m_helper.entries[0]->m_strText, *c.text);
  }
}

TEST_F(ScriptLoggerTest, EachMethodLogsAtItsLevel) {
  for (const auto& [method, level] : std::vector<std::pair<std::u16string, int>>{
           {u"log", LevelLog}, {u"debug", LevelDebug}, {u"info", LevelInfo}, {u"warn", LevelWarn}, {u"error", LevelError}}) {
    m_helper.entries.clear();
    Call(method, {std::u16string(u"text")});
    EXPECT_EQ(Entries(), (std::vector<std::pair<int, std::u16string>>{{level, u"text"}})) << std::string(method.begin(), method.end());
  }
}

// Script truthiness plays no part: 0, Null, an empty text and Undefined are falsy in script, yet
// they log nothing here. The boolean false lets the remaining arguments through as an assertion
// entry.
TEST_F(ScriptLoggerTest, OnlyABooleanFalseFailsAnAssertion) {
  for (const ScriptValue& condition : std::vector<ScriptValue>{true, 0, Null{}, std::u16string(u""), Undefined{}}) {
    VARIANT isValid = ToVariant(condition);
    IDispatch* rest = NewArgumentsObject({std::u16string(u"never")});
    CallMethod(m_console.Get(), u"assert", {isValid, Dispatch(rest)});
    rest->Release();
    VariantClear(&isValid);
  }
  EXPECT_TRUE(m_helper.entries.empty());

  VARIANT isValid = ToVariant(false);
  IDispatch* rest = NewArgumentsObject({std::u16string(u"a"), 1});
  EXPECT_EQ(CallMethod(m_console.Get(), u"assert", {isValid, Dispatch(rest)}), S_OK);
  rest->Release();
  EXPECT_EQ(Entries(), (std::vector<std::pair<int, std::u16string>>{{LevelAssert, u"a 1"}}));
}

TEST_F(ScriptLoggerTest, UnimplementedFeaturesLogANotice) {
  CallWith(u"dir", std::u16string(u"anything"));
  CallMethod(m_console.Get(), u"trace", {});
  Call(u"group", {std::u16string(u"ignored")});
  CallMethod(m_console.Get(), u"groupEnd", {});
  CallWith(u"profile", std::u16string(u"title"));
  CallMethod(m_console.Get(), u"profileEnd", {});
  EXPECT_EQ(Entries(), (std::vector<std::pair<int, std::u16string>>{
                           {LevelWarn, u"console.dir feature not implemented yet"},
                           {LevelWarn, u"console.trace feature not implemented yet"},
                           {LevelWarn, u"console.group feature not implemented yet"},
                           {LevelWarn, u"console.groupEnd feature not implemented yet"},
                           {LevelWarn, u"console.profile feature not implemented yet"},
                           {LevelWarn, u"console.profileEnd feature not implemented yet"},
                       }));
}

// Starting a twice leaves one timer, and timeEnd reports without removing it, so the second report
// for a still finds it. The call for A matches no timer and logs nothing, which is why three
// timeEnd calls leave two entries.
TEST_F(ScriptLoggerTest, ATimerMeasuresFromItsFirstStartAndStays) {
  CallWith(u"time", std::u16string(u"a"));
  CallWith(u"time", std::u16string(u"a"));
  CallWith(u"timeEnd", std::u16string(u"a"));
  CallWith(u"timeEnd", std::u16string(u"A"));  // names are case-sensitive
  CallWith(u"timeEnd", std::u16string(u"a"));
  ASSERT_EQ(m_helper.entries.size(), 2u);
  const std::regex report(R"(a: (-?\d+) ms)");
  std::vector<int> elapsed;
  for (const auto& entry : m_helper.entries) {
    EXPECT_EQ(entry->m_nLevel, LevelTimer);
    const std::string text(entry->m_strText.begin(), entry->m_strText.end());
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, report)) << text;
    elapsed.push_back(std::stoi(match[1]));
  }
  EXPECT_GE(elapsed[0], 0);
  EXPECT_GE(elapsed[1], elapsed[0]);
}

// Without a title the entry is the bare number. Titles are trimmed before the lookup, so the
// padded x and the plain x share one counter and reach 1 and 2.
TEST_F(ScriptLoggerTest, CountsPerTrimmedTitle) {
  CallMethod(m_console.Get(), u"count", {});
  CallMethod(m_console.Get(), u"count", {});
  CallWith(u"count", std::u16string(u"  x \t"));
  CallWith(u"count", std::u16string(u"x"));
  EXPECT_EQ(Entries(), (std::vector<std::pair<int, std::u16string>>{
                           {LevelCount, u"1"}, {LevelCount, u"2"}, {LevelCount, u"x: 1"}, {LevelCount, u"x: 2"}}));
}

// Neither a text that looks like markup nor a number is a node, so dirxml adds no entry, not even
// a notice.
TEST_F(ScriptLoggerTest, DirxmlOfAPlainValueLogsNothing) {
  CallWith(u"dirxml", std::u16string(u"<p>not a node</p>"));
  CallWith(u"dirxml", 5);
  EXPECT_TRUE(m_helper.entries.empty());
}

TEST_F(ScriptLoggerTest, PropertiesAreTheProviderAndTheModuleVersion) {
  EXPECT_EQ(GetTextProperty(m_console.Get(), u"provider"), u"Ombrix");
  EXPECT_EQ(GetTextProperty(m_console.Get(), u"currentVersion"), GetModuleVersionText());
  EXPECT_FALSE(GetModuleVersionText().empty());
}

TEST_F(ScriptLoggerTest, ASecondInitKeepsTheFirstSink) {
  IDispatch* other = NewArgumentsObject({});
  // This Init has no effect on the sink set in SetUp, so the entry below still arrives in
  // m_helper.
  CallMethod(m_console.Get(), u"Init", {Unknown(other)});
  other->Release();
  Call(u"log", {std::u16string(u"x")});
  EXPECT_EQ(Entries(), (std::vector<std::pair<int, std::u16string>>{{LevelLog, u"x"}}));
}

// Both the variant type and the pointer count: the identity is accepted as VT_UNKNOWN, while the
// same object as VT_DISPATCH is not. The outcome is read from whether a later log call yields an
// entry.
TEST(ScriptLoggerInit, AcceptsOnlyTheHelperObjectOfTheCallingThread) {
  RecordingHelper helper;
  IDispatch* stranger = NewArgumentsObject({});
  const struct {
    const char* name;
    VARIANT param;
    bool accepted;
  } cases[] = {
      {"another object", Unknown(stranger), false},
      {"a null pointer", Unknown(nullptr), false},
      {"the helper object as a dispatch value", Dispatch(helper.identity()), false},
      {"the helper object", Unknown(helper.identity()), true},
  };
  for (const auto& c : cases) {
    // A new console for each case, because a sink once accepted stays.
    ComPtr<IDispatch> console = NewConsole();
    helper.entries.clear();
    CallMethod(console.Get(), u"Init", {c.param});
    IDispatch* arguments = NewArgumentsObject({std::u16string(u"hello")});
    CallMethod(console.Get(), u"log", {Dispatch(arguments)});
    arguments->Release();
    EXPECT_EQ(helper.entries.size(), c.accepted ? 1u : 0u) << c.name;
  }
  stranger->Release();
}

TEST(ScriptLoggerInit, NoEntryReachesAHelperObjectThatIsGone) {
  ComPtr<IDispatch> console = NewConsole();
  {
    RecordingHelper helper;
    // The helper is unregistered at the end of this block while the console lives on; the later
    // log call must still return S_OK and drop its entry.
    CallMethod(console.Get(), u"Init", {Unknown(helper.identity())});
  }
  RecordingHelper successor;  // may even live at the same address
  IDispatch* arguments = NewArgumentsObject({std::u16string(u"late")});
  EXPECT_EQ(CallMethod(console.Get(), u"log", {Dispatch(arguments)}), S_OK);
  arguments->Release();
  EXPECT_TRUE(successor.entries.empty());
}

TEST(ScriptLoggerSafety, StoresTheEnabledOptionsWithinTheSupportedOnes) {
  ComPtr<IDispatch> console = NewConsole();
  ComPtr<IObjectSafety> safety;
  ASSERT_EQ(console->QueryInterface(IID_PPV_ARGS(safety.ReleaseAndGetAddressOf())), S_OK);
  DWORD supported = 0, enabled = 0;
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled), E_POINTER);
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
  EXPECT_EQ(supported, 3u);
  EXPECT_EQ(enabled, 0u);
  // The first number is a mask of the bits to change, the second their new values. Mask 4 lies
  // outside the supported 3 and fails; mask 3 with 1 stores 1, then mask 2 with 2 touches only
  // that bit and gives 3.
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4), E_FAIL);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 1), S_OK);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 2, 2), S_OK);
  safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled);
  EXPECT_EQ(enabled, 3u);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IClassFactory, 1, 1), E_NOINTERFACE);
  // Preset to 7 so that the zeros below show the failing call cleared both outputs.
  supported = enabled = 7;
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IClassFactory, &supported, &enabled), E_NOINTERFACE);
  EXPECT_EQ(supported, 0u);
  EXPECT_EQ(enabled, 0u);
}

}  // namespace

namespace {

TEST(ScriptLoggerAbout, ShowsTheVersionInAMessageBoxUntilItIsAnswered) {
  using namespace ombrix::automation;
  ComPtr<IDispatch> console = NewConsole();
  std::u16string shown;
  {
    // About does not return while its box is open, so the operator is set up before the call to
    // read the text and press OK. The block ends the operator before shown is read.
    ombrix::test::Operator user([&] {
      HWND box = ombrix::test::WaitForDialogTitled(u"Ombrix");
      ASSERT_NE(box, nullptr);
      shown = ReadText(FindWindowMatching(WindowQuery::Any().WithId(0xFFFF), box));
      Click(FindWindowMatching(WindowQuery::OfClass(u"Button").WithText(u"OK"), box));
    });
    EXPECT_EQ(CallMethod(console.Get(), u"About", {}), S_OK);
  }
  EXPECT_EQ(shown, u"Ombrix version " + GetModuleVersionText());
}

}  // namespace

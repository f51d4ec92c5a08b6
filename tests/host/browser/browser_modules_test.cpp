#include <gtest/gtest.h>

#include "host/browser/browser_modules.h"
#include "platform/base/module.h"
#include "platform/base/resource.h"
#include "platform/base/winerror.h"

namespace {

using ProtectedModeQuery = HRESULT (*)(BOOL*);

TEST(BrowserModules, IeframeAnswersTheProtectedModeSwitch) {
  for (const bool protectedMode : {true, false}) {
    ombrix::host::RegisterBrowserModules({protectedMode});
    HMODULE ieframe = LoadLibraryW(u"ieframe.dll");
    ASSERT_NE(ieframe, nullptr);
    auto query = reinterpret_cast<ProtectedModeQuery>(GetProcAddress(ieframe, "IEIsProtectedModeProcess"));
    ASSERT_NE(query, nullptr);
    BOOL answer = -1;
    EXPECT_EQ(query(&answer), S_OK);
    EXPECT_EQ(answer, protectedMode ? TRUE : FALSE);
    FreeLibrary(ieframe);
  }
}

TEST(BrowserModules, EachResourceModuleHoldsThePromptString) {
  ombrix::host::RegisterBrowserModules();
  for (const char16_t* name : {u"ieframe.dll.mui", u"shdoclc.dll", u"ieframe.dll"}) {
    HMODULE module = LoadLibraryW(name);
    ASSERT_NE(module, nullptr) << "module";
    WCHAR text[256];
    ASSERT_GT(LoadStringW(module, ombrix::host::kScriptErrorPromptString, text, 256), 0);
    EXPECT_EQ(std::u16string(text), ombrix::host::kScriptErrorPromptText);
    EXPECT_EQ(LoadStringW(module, ombrix::host::kScriptErrorPromptString + 1, text, 256), 0);
    FreeLibrary(module);
  }
}

}  // namespace

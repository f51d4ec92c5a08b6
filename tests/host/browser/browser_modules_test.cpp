/*
 * Checks that the ieframe.dll registered by the host reports protected mode as the emulation
 * settings say, registering afresh before each load.
 */
#include <gtest/gtest.h>

#include "host/browser/browser_modules.h"
#include "platform/base/module.h"
#include "platform/base/winerror.h"

namespace {

using ProtectedModeQuery = HRESULT (*)(BOOL*);

TEST(BrowserModules, IeframeAnswersTheProtectedModeSwitch) {
  for (const bool protectedMode : {true, false}) {
    ombrix::host::EmulationSettings settings;
    settings.protectedMode = protectedMode;
    ombrix::host::RegisterBrowserModules(settings);
    HMODULE ieframe = LoadLibraryW(u"ieframe.dll");
    ASSERT_NE(ieframe, nullptr);
    auto query = reinterpret_cast<ProtectedModeQuery>(GetProcAddress(ieframe, "IEIsProtectedModeProcess"));
    ASSERT_NE(query, nullptr);
    // Neither TRUE nor FALSE, so an answer the function never wrote fails the comparison.
    BOOL answer = -1;
    EXPECT_EQ(query(&answer), S_OK);
    EXPECT_EQ(answer, protectedMode ? TRUE : FALSE);
    FreeLibrary(ieframe);
  }
}

}  // namespace

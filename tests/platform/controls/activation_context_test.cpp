/*
 * Tests the activation context calls: creating a context from a manifest, activating it, and
 * ending activations through their cookies. Activations form a stack for each thread, so a cookie
 * is accepted only while it is on top, unless early deactivation is forced. Creation failures are
 * reported as INVALID_HANDLE_VALUE, not as null.
 */
#include "platform/controls/activation_context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "tests/support/temp_directory.h"

namespace {

// Widens byte by byte, which is right only for an ASCII path.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

HANDLE FromFile(const ombrix::test::TempDirectory& directory) {
  const auto manifest = directory / "app.manifest";
  // The temporary stream closes at the end of this statement, so the manifest is complete on disk
  // before CreateActCtxW reads it.
  std::ofstream(manifest) << "<assembly/>";
  // Kept in a named variable because lpSource merely points into it and the call below still reads
  // it.
  const std::u16string path = Wide(manifest.string());
  ACTCTXW request;
  request.lpSource = path.c_str();
  return CreateActCtxW(&request);
}

HANDLE Current() {
  HANDLE context = nullptr;
  GetCurrentActCtx(&context);
  // GetCurrentActCtx adds a reference, which is given back at once. The returned handle is good
  // for comparison only and must not be released again.
  ReleaseActCtx(context);
  return context;
}

}  // namespace

TEST(ActivationContext, ActivationsNestAndEndInOrder) {
  ombrix::test::TempDirectory directory;
  HANDLE outer = FromFile(directory);
  HANDLE inner = FromFile(directory);
  ASSERT_NE(outer, INVALID_HANDLE_VALUE);
  ULONG_PTR first = 0, second = 0;
  ASSERT_TRUE(ActivateActCtx(outer, &first));
  ASSERT_TRUE(ActivateActCtx(inner, &second));
  EXPECT_EQ(Current(), inner);
  // The inner activation is still on top, so ending the outer one fails and changes nothing: both
  // cookies then end normally in reverse order.
  EXPECT_FALSE(DeactivateActCtx(0, first)) << "the outer one cannot end first";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_EARLY_DEACTIVATION));
  EXPECT_TRUE(DeactivateActCtx(0, second));
  EXPECT_EQ(Current(), outer);
  EXPECT_TRUE(DeactivateActCtx(0, first));
  EXPECT_EQ(Current(), nullptr);
  EXPECT_FALSE(DeactivateActCtx(0, first)) << "a cookie ends once";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_INVALID_DEACTIVATION));
  // Activations belong to their thread.
  ASSERT_TRUE(ActivateActCtx(outer, &first));
  // A new thread starts with an empty stack even though outer is active on the thread that waits
  // for it.
  std::thread([&] { EXPECT_EQ(Current(), nullptr); }).join();
  EXPECT_TRUE(DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, first));
  ReleaseActCtx(outer);
  ReleaseActCtx(inner);
  ULONG_PTR cookie = 0;
  EXPECT_FALSE(ActivateActCtx(outer, &cookie)) << "released for good";
}

// Three separate refusals: a path that does not exist, a resource that cannot be found, and a
// structure size too small to be valid.
TEST(ActivationContext, AMissingManifestIsRefused) {
  ACTCTXW request;
  request.lpSource = u"/nonexistent/app.manifest";
  EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
  ACTCTXW resource;
  resource.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
  resource.lpResourceName = MAKEINTRESOURCEW(2);
  EXPECT_EQ(CreateActCtxW(&resource), INVALID_HANDLE_VALUE) << "this program has no manifest resource";
  ACTCTXW small;
  small.cbSize = 4;
  EXPECT_EQ(CreateActCtxW(&small), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

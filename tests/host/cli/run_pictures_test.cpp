// `ombrix run --screenshot` on a page whose picture's server holds its answer: the run waits
// for the picture (the page has not settled while it loads) and the screenshot shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

#include "tests/support/child_process.h"
#include "tests/support/condition_wait.h"
#include "tests/support/local_http_server.h"
#include "tests/support/png_image.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// The run goes on a second thread, so this one can watch the server while the child process is
// still busy. The future is declared after the machine, the server and the path its lambda refers
// to, so on an early return its destructor waits for the child before any of them goes away.
TEST(RunPictures, TheRunWaitsForAHeldPictureAndItsScreenshotShowsIt) {
  IsolatedMachine machine;
  LocalHttpServer server;
  std::ifstream png(std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/pages/images/quad.png", std::ios::binary);
  server.ServeHeld("/quad.png", "image/png", std::string(std::istreambuf_iterator<char>(png), {}));
  server.ServeText("/page.html", "text/html",
                   "<html><body style=\"margin:0\"><img src=\"/quad.png\" width=\"64\" height=\"64\"></body></html>");
  const auto picture = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts" / "run_held_picture.png";
  std::filesystem::create_directories(picture.parent_path());
  // A picture left by an earlier run would otherwise pass for this run's screenshot.
  std::filesystem::remove(picture);
  auto run = std::async(std::launch::async, [&] {
    return RunChild(BuiltFile("bin/ombrix"), {"run", "--registry", machine.registry().string(), "--timeout", "60",
                                              "--json", "--screenshot", picture.string(), server.Url("/page.html")});
  });
  ASSERT_TRUE(WaitForCondition([&] { return server.heldRequests("/quad.png") == 1; }, 60s));
  // The request has already reached the server and is held there, so the child must still be
  // running after these two seconds.
  EXPECT_EQ(run.wait_for(2s), std::future_status::timeout) << "the run has not ended while its picture is held";
  server.ReleaseHeld("/quad.png");
  const ChildResult result = run.get();
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(R"("settled": true)"), std::string::npos) << result.output;
  const PngImage image(picture);
  // With no body margin the picture starts at (0, 0). Its upper left quarter covers 0 to 31 both
  // ways, which puts (16, 16) in the middle, clear of blended edges.
  EXPECT_EQ(image.At(16, 16), RGB(255, 0, 0)) << "the picture's red quarter, scaled to 64 x 64";
}

}  // namespace
}  // namespace ombrix::test

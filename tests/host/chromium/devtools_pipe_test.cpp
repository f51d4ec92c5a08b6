// The pipe's reader thread hands messages to a receiver that may let the pipe go: closing it
// from inside a handler must neither join the reader with itself nor touch the gone pipe.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <unistd.h>

#include "host/chromium/devtools_pipe.h"

namespace ombrix::host::chromium {
namespace {

TEST(DevToolsPipe, AHandlerThatLetsThePipeGoEndsTheReaderCleanly) {
  int toPipe[2];
  int fromPipe[2];
  ASSERT_EQ(pipe(toPipe), 0);
  ASSERT_EQ(pipe(fromPipe), 0);
  std::promise<std::string> handled;
  std::unique_ptr<DevToolsPipe> owner;
  auto reader = std::make_unique<DevToolsPipe>(
      fromPipe[1], toPipe[0],
      DevToolsPipe::Receiver{[&](std::string message) {
                               // The lambda goes with the pipe: what it needs after is copied out.
                               std::promise<std::string>* done = &handled;
                               std::unique_ptr<DevToolsPipe> last = std::move(owner);
                               last.reset();  // the last owner lets go on the reader thread
                               done->set_value(std::move(message));
                             },
                             [] {}});
  owner = std::move(reader);
  std::future<std::string> message = handled.get_future();
  const char framed[] = "{\"first\":1}\0{\"second\":2}";
  ASSERT_EQ(write(toPipe[1], framed, sizeof framed), static_cast<ssize_t>(sizeof framed));
  ASSERT_EQ(message.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(message.get(), "{\"first\":1}");  // nothing more reaches the receiver after
  close(toPipe[1]);
  close(fromPipe[0]);
}

}  // namespace
}  // namespace ombrix::host::chromium

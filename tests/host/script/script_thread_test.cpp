/*
 * Checks that a script thread works through its queue in order on a thread of its own, and that it
 * can be destroyed while work is waiting. Tasks reach the heap through post, and scripts through
 * start or run.
 */
#include "host/script/script_thread.h"

#include <gtest/gtest.h>

#include <future>

namespace ombrix::host::script {
namespace {

const DocumentNames kPage{u"Page", u"page.html", u"http://test/page.html"};

TEST(ScriptThread, RunsScriptsOnItsOwnThreadInOrder) {
  ScriptThread thread;
  std::promise<DWORD> heapThread;
  ASSERT_TRUE(thread.post([&](ScriptHeap& heap, ScriptWindow&) { heapThread.set_value(heap.threadId()); }));
  EXPECT_EQ(heapThread.get_future().get(), thread.threadId());
  EXPECT_NE(thread.threadId(), 0u);
  ASSERT_TRUE(thread.start(kPage, u"var log = [];"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(thread.start(kPage, u"log.push(" + std::u16string(1, u'0' + i) + u");"));
  // run hands back a result, and as it is queued behind the five pushes it sees all of them.
  const auto outcome = thread.run(kPage, u"log.join(',')");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->text, u"0,1,2,3,4");
}

TEST(ScriptThread, EndsWithTasksStillQueued) {
  auto thread = std::make_unique<ScriptThread>();
  std::promise<void> release;
  auto released = release.get_future().share();
  // The first task blocks the thread, so the three scripts pile up behind it. It holds its own
  // copy of the shared future.
  thread->post([released](ScriptHeap&, ScriptWindow&) { released.wait(); });
  for (int i = 0; i < 3; ++i) thread->start(kPage, u"1");
  release.set_value();
  thread.reset();  // must neither hang nor leak the queued tasks
  SUCCEED();
}

}  // namespace
}  // namespace ombrix::host::script

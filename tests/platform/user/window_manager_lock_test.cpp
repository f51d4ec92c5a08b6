/*
 * Checks which thread HolderMutex reports as its holder through locking, a condition wait and
 * unlocking. It then checks that SendMessageW and DispatchMessageW end the process when called
 * with the window manager's lock held. Both tests skip themselves under NDEBUG.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <thread>

#include "platform/user/detail/window_manager.h"
#include "platform/user/winuser.h"

using ombrix::user::detail::HolderMutex;
using ombrix::user::detail::Manager;

TEST(HolderMutex, KnowsItsHolderInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds keep no holder";
#endif
  HolderMutex mutex;
  EXPECT_FALSE(mutex.HeldByThisThread());
  std::unique_lock guard(mutex);
  EXPECT_TRUE(mutex.HeldByThisThread());
  bool seenElsewhere = true;
  std::thread([&] { seenElsewhere = mutex.HeldByThisThread(); }).join();
  EXPECT_FALSE(seenElsewhere) << "another thread is not the holder";
  std::condition_variable_any wake;
  bool woken = false;
  bool heldWhileWaiting = true;
  // The new thread blocks on the mutex until wait releases it, so woken is set and notified only
  // while this thread waits, and the wake-up cannot be missed.
  std::thread other([&] {
    std::unique_lock lock(mutex);
    heldWhileWaiting = !mutex.HeldByThisThread();
    woken = true;
    wake.notify_one();
  });
  wake.wait(guard, [&] { return woken; });
  EXPECT_FALSE(heldWhileWaiting) << "a waiting thread gives the lock away";
  EXPECT_TRUE(mutex.HeldByThisThread()) << "and takes it back";
  guard.unlock();
  EXPECT_FALSE(mutex.HeldByThisThread());
  other.join();
}

TEST(WindowManagerLockDeathTest, CallingAWindowProcedureWithTheLockHeldStops) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is in debug builds";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void(HWND)> call;
  };
  const Case cases[] = {
      {"SendMessageW", [](HWND window) { SendMessageW(window, WM_NULL, 0, 0); }},
      {"DispatchMessageW", [](HWND window) {
         MSG message{window, WM_NULL, 0, 0, 0, {}};
         DispatchMessageW(&message);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is created inside the child process and before the lock is taken: creation sends
    // messages itself, so under the lock it could cause the death that c.call has to cause.
    EXPECT_DEATH(
        {
          HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
          auto guard = Manager().Lock();
          c.call(window);
        },
        "lock held");
  }
}

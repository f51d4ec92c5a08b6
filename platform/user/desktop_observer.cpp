/*
 * Holds the process's one observer pointer in an atomic, so that threads can replace and read it
 * without a lock.
 */
#include "platform/user/desktop_observer.h"

#include <atomic>

namespace ombrix::user {
namespace {

std::atomic<DesktopObserver*> g_observer{nullptr};

}  // namespace

void SetDesktopObserver(DesktopObserver* observer) { g_observer.store(observer); }

DesktopObserver* CurrentDesktopObserver() { return g_observer.load(); }

}  // namespace ombrix::user

/*
 * Provides Win32 events as waitable objects reached through the handle table. CreateEventW puts an
 * Event there; SetEvent and ResetEvent find it again by handle and change its flag through the
 * base class's UpdateState.
 */
#include "platform/base/event.h"

#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/waitable_object.h"
#include "platform/base/winerror.h"

namespace {

class Event : public ombrix::kernel::WaitableObject {
 public:
  Event(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

  void Set(bool signalled) {
    UpdateState([&] { m_signalled = signalled; });
  }
  bool IsSignalled() const override { return m_signalled; }
  void Acquire() override {
    if (!m_manualReset) m_signalled = false;
  }

 private:
  const bool m_manualReset;
  bool m_signalled;
};

BOOL SetEventState(HANDLE handle, bool signalled) {
  auto event = ombrix::kernel::FindHandleAs<Event>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->Set(signalled);
  return TRUE;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // Callers may look for ERROR_ALREADY_EXISTS after a successful create, so a stale code must not
  // remain.
  SetLastError(ERROR_SUCCESS);
  // BOOL is an integer: comparing with FALSE makes any nonzero value, such as 2, count as true.
  return ombrix::kernel::InsertHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

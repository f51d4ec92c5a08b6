/*
 * Keeps one process-wide observer behind a mutex and passes it each reported line.
 */
#include "platform/com/registrar_log.h"

#include <mutex>

namespace ombrix::com {
namespace {

std::mutex& ObserverMutex() {
  static std::mutex mutex;
  return mutex;
}

RegistrarObserver& Observer() {
  static RegistrarObserver observer;
  return observer;
}

}  // namespace

RegistrarObserver SetRegistrarObserver(RegistrarObserver observer) {
  std::lock_guard lock(ObserverMutex());
  std::swap(Observer(), observer);
  return observer;
}

// The observer runs with the mutex held, so it must not call either function itself.
void ReportRegistration(std::string_view line) {
  std::lock_guard lock(ObserverMutex());
  if (Observer()) Observer()(line);
}

}  // namespace ombrix::com

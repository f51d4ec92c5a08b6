// Where registration reports what it did: one line per key or value written or removed, and
// each failure with its reason. A program (the registration command) installs an observer;
// without one the lines go nowhere.
#pragma once

#include <functional>
#include <string_view>

namespace ombrix::com {

using RegistrarObserver = std::function<void(std::string_view line)>;

// Answers the observer that was installed before.
RegistrarObserver SetRegistrarObserver(RegistrarObserver observer);
void ReportRegistration(std::string_view line);

}  // namespace ombrix::com

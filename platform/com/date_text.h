// The text of an automation DATE (days since 1899-12-30, the fraction the time of day), in
// the English (United States) form: "M/D/YYYY h:mm:ss AM". The date is left out when it is
// 12/30/1899 and the time when it is midnight (0 itself reads "12:00:00 AM").
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace ombrix::com {

// The range of dates that automation represents: years 100 to 9999.
constexpr double kMinimumDate = -657434.0;
constexpr double kMaximumDate = 2958466.0;  // exclusive

// Nothing for a date outside that range.
std::optional<std::u16string> FormatDate(double date);

}  // namespace ombrix::com

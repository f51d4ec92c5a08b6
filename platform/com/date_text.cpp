/*
 * Turns an automation date into text by splitting it into a whole day number and rounded seconds
 * of the day. The day number is rebased to 1970 for the calendar conversion, and each part is then
 * printed only when needed.
 */
#include "platform/com/date_text.h"

#include <cmath>
#include <cstdio>

namespace ombrix::com {
namespace {

constexpr LONGLONG kSecondsPerDay = 86400;
// 1899-12-30 counted from 1970-01-01.
constexpr LONGLONG kEpochOffsetDays = -25569;

struct CivilDate {
  LONGLONG year;
  unsigned month;
  unsigned day;
};

// The proleptic Gregorian date of a day count from 1970-01-01.
CivilDate CivilFromDays(LONGLONG days) {
  // Counts from March 1 of year 0, so a leap day ends its year. Day -25568 becomes 693900: era 4,
  // year 299 of it, day 305, which is 12/31/1899.
  days += 719468;
  const LONGLONG era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  return CivilDate{static_cast<LONGLONG>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::optional<std::u16string> FormatDate(double date) {
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(date >= kMinimumDate && date < kMaximumDate)) return std::nullopt;
  const double wholeDays = std::trunc(date);
  LONGLONG dayNumber = static_cast<LONGLONG>(wholeDays);
  // The fraction runs forward even for negative dates: -1.25 is day -1 plus 21600 seconds, 6:00:00
  // AM on 12/29/1899.
  LONGLONG seconds = std::llround(std::fabs(date - wholeDays) * kSecondsPerDay);
  // Rounding can reach 86400, as 1.999999 does; that becomes midnight of day 2.
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++dayNumber;
  }
  char buffer[64];
  std::string text;
  if (dayNumber != 0) {
    const CivilDate civil = CivilFromDays(dayNumber + kEpochOffsetDays);
    std::snprintf(buffer, sizeof buffer, "%u/%u/%lld", civil.month, civil.day, static_cast<long long>(civil.year));
    text = buffer;
  }
  if (seconds != 0 || dayNumber == 0) {
    const auto hour = static_cast<int>(seconds / 3600);
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour12, static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60), hour < 12 ? "AM" : "PM");
    if (!text.empty()) text.push_back(' ');
    text += buffer;
  }
  return std::u16string(text.begin(), text.end());
}

}  // namespace ombrix::com

/*
 * Keeps a window's addresses in a vector beside the index of the current one, which is -1 while
 * the log is empty. Shown applies a finished navigation by moving the index, overwriting the
 * current entry or adding a new one.
 */
#include "host/browser/travel_log.h"

#include <algorithm>

namespace ombrix::host {

std::optional<std::u16string> TravelLog::Target(int step) const {
  const long target = static_cast<long>(m_current) + step;
  if (m_current < 0 || target < 0 || target >= length()) return std::nullopt;
  return m_entries[static_cast<std::size_t>(target)];
}

void TravelLog::Shown(const std::u16string& address, HistoryStep how) {
  // A step whose target no longer exists is treated as an addition further down.
  const bool travelled = how.kind == HistoryStep::Kind::Travel && Target(how.step).has_value();
  if (travelled) m_current += how.step;
  if (travelled || (how.kind == HistoryStep::Kind::Replace && m_current >= 0)) {
    // A redirect may have led elsewhere than the entry said.
    m_entries[static_cast<std::size_t>(m_current)] = address;
    return;
  }
  if (m_current >= 0 && m_entries[static_cast<std::size_t>(m_current)] == address) return;
  Add(address);
}

void TravelLog::Assign(std::vector<std::u16string> entries, int current) {
  if (entries.size() > kMaxEntries) {
    const auto dropped = static_cast<long>(entries.size() - kMaxEntries);
    entries.erase(entries.begin(), entries.begin() + dropped);
    // The index moves with the entries: of 120 with current 50, 20 are dropped and 30 is current.
    // An index among the dropped ones turns negative and is clamped to 0.
    current -= static_cast<int>(dropped);
  }
  m_entries = std::move(entries);
  m_current = m_entries.empty() ? -1 : std::clamp(current, 0, length() - 1);
}

void TravelLog::Add(const std::u16string& address) {
  m_entries.resize(static_cast<std::size_t>(m_current + 1));
  m_entries.push_back(address);
  if (m_entries.size() > kMaxEntries) m_entries.erase(m_entries.begin());
  m_current = length() - 1;
}

}  // namespace ombrix::host

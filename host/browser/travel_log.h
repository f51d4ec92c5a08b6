// The history of one browser window: the addresses its page was shown at, in order, and the
// current one. Back, Forward and history.go move in it; a new navigation drops what lay ahead
// of the current entry. It keeps the most recent kMaxEntries, so a page that changes its
// address in a loop cannot fill the memory.
//
// Thread: the window's thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::host {

// How a navigation enters the log once its page is shown.
struct HistoryStep {
  enum class Kind { Add, Replace, Travel };
  Kind kind = Kind::Add;
  int step = 0;  // for Travel: the entries moved, negative backwards

  static HistoryStep Add() { return {Kind::Add, 0}; }
  static HistoryStep Replace() { return {Kind::Replace, 0}; }
  static HistoryStep Travel(int step) { return {Kind::Travel, step}; }
};

class TravelLog {
 public:
  static constexpr std::size_t kMaxEntries = 100;

  // The address step entries away from the current one, or nothing past either end.
  std::optional<std::u16string> Target(int step) const;
  // A page was shown at address. Adding the current address again adds no entry.
  void Shown(const std::u16string& address, HistoryStep how);
  // The log becomes these entries, current at that index: another engine keeps the page's
  // history, and the window's log follows it.
  void Assign(std::vector<std::u16string> entries, int current);
  int length() const { return static_cast<int>(m_entries.size()); }
  bool CanGoBack() const { return m_current > 0; }
  bool CanGoForward() const { return m_current + 1 < length(); }

 private:
  void Add(const std::u16string& address);

  std::vector<std::u16string> m_entries;
  int m_current = -1;
};

}  // namespace ombrix::host

// Where a resource script says something, and the error that names that place.
#pragma once

#include <stdexcept>
#include <string>

namespace ombrix::rc {

struct Location {
  std::string file;
  int line = 0;
};

// what() reads "file:line: error: message".
class CompileError : public std::runtime_error {
 public:
  CompileError(const Location& where, const std::string& message)
      : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": error: " + message), m_where(where) {}
  const Location& where() const { return m_where; }

 private:
  Location m_where;
};

}  // namespace ombrix::rc

// How many nodes the document trees of one thread may hold (a window's pages, with the nodes
// their scripts made and let go), as the script heap's memory is limited. A node that a script
// would make past the limit (while a ScriptMakesNodes lives on the thread) is not made: its
// constructor throws NodeLimitReached, which the script's call turns into an error in the
// script. The parser of a page is not held to the limit; what it made counts.
#pragma once

#include <cstddef>
#include <string>

namespace ombrix::dom {

inline constexpr std::size_t kDefaultNodeLimit = 2'000'000;

struct NodeLimitReached {
  std::size_t limit;
  std::string Message() const;
};

// For this thread's trees; zero: no limit.
void SetNodeLimit(std::size_t nodes);
// The nodes alive that this thread made.
std::size_t LiveNodes();

// While one lives on a thread, the nodes made on it are a script's.
class ScriptMakesNodes {
 public:
  ScriptMakesNodes();
  ~ScriptMakesNodes();
  ScriptMakesNodes(const ScriptMakesNodes&) = delete;
  ScriptMakesNodes& operator=(const ScriptMakesNodes&) = delete;
};

// Node's constructor and destructor.
void CountNodeMade();  // throws NodeLimitReached
void CountNodeFreed();

}  // namespace ombrix::dom

/*
 * Counts nodes in thread-local numbers, so no lock is needed: a node is checked against the limit
 * and counted as it is made, and uncounted as it is freed.
 */
#include "host/dom/node_limit.h"

#include <cstdint>

namespace ombrix::dom {
namespace {

thread_local std::size_t limit = kDefaultNodeLimit;
// Signed: a node freed on another thread than its own counts there.
thread_local std::int64_t live = 0;
thread_local int scriptCalls = 0;

}  // namespace

std::string NodeLimitReached::Message() const {
  return "too many document nodes: the page may hold " + std::to_string(limit);
}

void SetNodeLimit(std::size_t nodes) { limit = nodes; }

std::size_t LiveNodes() { return live > 0 ? static_cast<std::size_t>(live) : 0; }

ScriptMakesNodes::ScriptMakesNodes() { ++scriptCalls; }
ScriptMakesNodes::~ScriptMakesNodes() { --scriptCalls; }

void CountNodeMade() {
  if (scriptCalls > 0 && limit > 0 && LiveNodes() >= limit) throw NodeLimitReached{limit};
  // Counted after the check: no destructor runs for an object whose constructor threw, so nothing
  // would take the count back.
  ++live;
}

void CountNodeFreed() { --live; }

}  // namespace ombrix::dom

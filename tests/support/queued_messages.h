// The calling thread's queue read to its end, as a loop reads it.
#pragma once

#include <vector>

#include "platform/user/messages.h"

namespace ombrix::test {

// Dispatches the queued messages (each translated first) until the queue is empty; answers
// them in the order they were dispatched.
std::vector<MSG> DispatchQueued();

}  // namespace ombrix::test

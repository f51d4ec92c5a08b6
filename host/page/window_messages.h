// postMessage between windows of different threads (the windows a page opened and its
// opener): the sender's thread copies the message as JSON data is, the target's thread gives
// its page the message event.
#pragma once

#include <optional>
#include <string>

#include "host/page/page_objects.h"
#include "platform/com/dispatch.h"

namespace ombrix::host::page {

struct CopiedMessage {
  std::string json;    // empty: undefined
  std::string origin;  // the sender's
};

// On the sender's thread: nothing when the data cannot be copied (a function).
std::optional<CopiedMessage> CopyMessage(PageObjects& sender, const VARIANT& data);
// On the target's thread, in a task of its own: the message event, with source as its
// source, when the page's origin is the one wanted ("*": any); else nothing.
void DeliverMessage(PageObjects& target, const CopiedMessage& message, const std::string& wanted, IDispatch* source);

}  // namespace ombrix::host::page

// IBHOIEInstance: the helper object's dual interface; it has no members of its own, its
// dispatch side receives the browser's events.
#pragma once

#include "addon/module/module_ids.h"
#include "platform/com/dispatch.h"
#include "platform/com/interface_id.h"

struct IBHOIEInstance : public IDispatch {};

OMBRIX_INTERFACE_ID_NAMED(IBHOIEInstance, IID_IBHOIEInstance);

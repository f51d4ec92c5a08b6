// IATLQuorinPanelInfo: the Explorer band's dual interface; Update asks the band's panel to
// refresh from the page record of the current thread.
#pragma once

#include "addon/module/module_ids.h"
#include "platform/com/dispatch.h"
#include "platform/com/interface_id.h"

struct IATLQuorinPanelInfo : public IDispatch {
  virtual HRESULT Update() = 0;
};

OMBRIX_INTERFACE_ID_NAMED(IATLQuorinPanelInfo, IID_IATLQuorinPanelInfo);

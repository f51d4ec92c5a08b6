// IScriptLogger, the page-visible console: a dual interface whose dispatch side is served
// from the module's type library (dispatch ids 1..18, 100 and 101).
#pragma once

#include "addon/module/module_ids.h"
#include "platform/com/dispatch.h"
#include "platform/com/interface_id.h"
#include "platform/com/safearray.h"

// The member is named assert as scripts see it; keep the standard macro out of the way.
#pragma push_macro("assert")
#undef assert

struct IScriptLogger : public IDispatch {
  virtual HRESULT About() = 0;
  virtual HRESULT log(SAFEARRAY* psarray) = 0;
  virtual HRESULT debug(SAFEARRAY* psarray) = 0;
  virtual HRESULT info(SAFEARRAY* psarray) = 0;
  virtual HRESULT warn(SAFEARRAY* psarray) = 0;
  virtual HRESULT error(SAFEARRAY* psarray) = 0;
  virtual HRESULT assert(VARIANT isValid, SAFEARRAY* psarray) = 0;
  virtual HRESULT dir(VARIANT object) = 0;
  virtual HRESULT dirxml(VARIANT node) = 0;
  virtual HRESULT trace() = 0;
  virtual HRESULT group(SAFEARRAY* psarray) = 0;
  virtual HRESULT groupEnd() = 0;
  virtual HRESULT time(VARIANT name) = 0;
  virtual HRESULT timeEnd(VARIANT name) = 0;
  virtual HRESULT profile(VARIANT title) = 0;
  virtual HRESULT profileEnd() = 0;
  virtual HRESULT count(VARIANT title) = 0;
  virtual HRESULT Init(VARIANT param) = 0;
  virtual HRESULT get_provider(BSTR* pVal) = 0;
  virtual HRESULT get_currentVersion(BSTR* pVal) = 0;
};

#pragma pop_macro("assert")

OMBRIX_INTERFACE_ID_NAMED(IScriptLogger, IID_IScriptLogger);

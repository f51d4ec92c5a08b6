// CScriptLogger, the console object of one page or frame window: every call that produces
// output becomes one console entry handed to the window's browser helper object. Methods
// always answer S_OK; the console never reports an error to the page.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "addon/console/entry_sink.h"
#include "addon/console/script_logger_interface.h"
#include "addon/module/type_library.h"
#include "platform/com/dispatch_impl.h"
#include "platform/com/object.h"
#include "platform/com/object_safety.h"

#pragma push_macro("assert")
#undef assert

using ScriptLoggerDispatch =
    ombrix::com::DispatchImpl<IScriptLogger, g_typeLibrary, &IScriptLogger::About, &IScriptLogger::log,
                              &IScriptLogger::debug, &IScriptLogger::info, &IScriptLogger::warn, &IScriptLogger::error,
                              &IScriptLogger::assert, &IScriptLogger::dir, &IScriptLogger::dirxml, &IScriptLogger::trace,
                              &IScriptLogger::group, &IScriptLogger::groupEnd, &IScriptLogger::time,
                              &IScriptLogger::timeEnd, &IScriptLogger::profile, &IScriptLogger::profileEnd,
                              &IScriptLogger::count, &IScriptLogger::Init, &IScriptLogger::get_provider,
                              &IScriptLogger::get_currentVersion>;

// Starts unbound: until Init stores a sink, the logging methods return S_OK without output. The
// members have no lock of their own and rely on calls staying in the object's apartment. IDispatch
// is reached through the IScriptLogger base, so both share one vtable.
class CScriptLogger : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                      public ScriptLoggerDispatch,
                      public IObjectSafety {
 public:
  using Interfaces = ombrix::com::InterfaceList<IScriptLogger, ombrix::com::Via<IDispatch, IScriptLogger>, IObjectSafety>;

  CScriptLogger() = default;

  // IScriptLogger
  HRESULT About() override;
  HRESULT log(SAFEARRAY* psarray) override;
  HRESULT debug(SAFEARRAY* psarray) override;
  HRESULT info(SAFEARRAY* psarray) override;
  HRESULT warn(SAFEARRAY* psarray) override;
  HRESULT error(SAFEARRAY* psarray) override;
  HRESULT assert(VARIANT isValid, SAFEARRAY* psarray) override;
  HRESULT dir(VARIANT object) override;
  HRESULT dirxml(VARIANT node) override;
  HRESULT trace() override;
  HRESULT group(SAFEARRAY* psarray) override;
  HRESULT groupEnd() override;
  HRESULT time(VARIANT name) override;
  HRESULT timeEnd(VARIANT name) override;
  HRESULT profile(VARIANT title) override;
  HRESULT profileEnd() override;
  HRESULT count(VARIANT title) override;
  // Must succeed in binding before any output appears; since the answer is S_OK either way, the
  // result does not tell the caller whether it did.
  HRESULT Init(VARIANT param) override;
  HRESULT get_provider(BSTR* pVal) override;
  HRESULT get_currentVersion(BSTR* pVal) override;

  // IObjectSafety
  HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
  HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD options) override;

 private:
  // Copies the text into the entry, so the view need only last for the call.
  void LogText(int level, std::u16string_view text);
  // Logs nothing when the formatter returns no text.
  void LogArguments(int level, SAFEARRAY* psarray);
  // The pointer is borrowed and may be null; ask again for each use instead of keeping it.
  IEntrySink* LiveSink() const;

  // Option bits now enabled, 0 until a caller sets some.
  DWORD m_dwSafety = 0;
  // Start readings by name, untrimmed, so " a" and "a" are two timers.
  std::unordered_map<std::u16string, LONGLONG> m_mapTimers;
  // Calls so far by trimmed title; a new title starts at 0 and is raised before it is shown.
  std::unordered_map<std::u16string, INT> m_mapCounters;
  // Not owned. Valid only while the current helper object matches both this pointer and
  // m_sinkSerial, which Init sets together.
  IEntrySink* m_pSink = nullptr;
  std::uint64_t m_sinkSerial = 0;
};

#pragma pop_macro("assert")

/*
 * Turns console calls from script into entries for the sink that Init has bound. Calls with an
 * argument list go through LogArguments, which formats them and passes the text on to LogText;
 * calls that build their own text use LogText directly. Both ask LiveSink first, so output is
 * dropped before a successful Init and after the helper object has gone. Timers and counters live
 * in maps of this object and advance even while nothing can be logged.
 */
#include "addon/console/script_logger.h"

#include <cstdio>
#include <cwctype>

#include "addon/console/console_formatting.h"
#include "addon/console/console_markup.h"
#include "addon/console/console_timer.h"
#include "addon/module/live_helper_object.h"
#include "addon/module/module_helpers.h"
#include "platform/com/bstr.h"
#include "platform/user/message_box.h"

#undef assert

namespace {

// SetInterfaceSafetyOptions refuses a mask holding a bit outside these two.
constexpr DWORD kSupportedSafety = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// A timer name or count title; a left-out argument gives the empty text. A value without
// a text form counts as the empty text too, so the call still returns normally.
std::u16string NameOf(const VARIANT& value) {
  // Automation marks an omitted optional argument with VT_ERROR, so this is tested before any
  // conversion.
  if (value.vt == VT_ERROR) return {};
  return ValueToText(value).value_or(std::u16string());
}

// The end is trimmed first, so text made only of blanks is already empty when the start is sought,
// and substr(0) returns the empty text.
std::u16string Trimmed(std::u16string text) {
  auto isSpace = [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
  while (!text.empty() && isSpace(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && isSpace(text[start])) ++start;
  return text.substr(start);
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// The caller owns the new string and frees it with SysFreeString. The length is passed explicitly,
// so an embedded null does not cut the text.
HRESULT NewBstr(const std::u16string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CScriptLogger::About() {
  const std::u16string text = u"Ombrix version " + GetModuleVersionText();
  MessageBoxW(nullptr, text.c_str(), u"Ombrix", MB_OK);
  return S_OK;
}

HRESULT CScriptLogger::log(SAFEARRAY* psarray) {
  LogArguments(LevelLog, psarray);
  return S_OK;
}

HRESULT CScriptLogger::debug(SAFEARRAY* psarray) {
  LogArguments(LevelDebug, psarray);
  return S_OK;
}

HRESULT CScriptLogger::info(SAFEARRAY* psarray) {
  LogArguments(LevelInfo, psarray);
  return S_OK;
}

HRESULT CScriptLogger::warn(SAFEARRAY* psarray) {
  LogArguments(LevelWarn, psarray);
  return S_OK;
}

HRESULT CScriptLogger::error(SAFEARRAY* psarray) {
  LogArguments(LevelError, psarray);
  return S_OK;
}

HRESULT CScriptLogger::assert(VARIANT isValid, SAFEARRAY* psarray) {
  // Only a boolean that is not true fails; 0, null and other types never log.
  if (isValid.vt == VT_BOOL && isValid.boolVal != VARIANT_TRUE) LogArguments(LevelAssert, psarray);
  return S_OK;
}

HRESULT CScriptLogger::dir(VARIANT) {
  LogText(LevelWarn, u"console.dir feature not implemented yet");
  return S_OK;
}

HRESULT CScriptLogger::dirxml(VARIANT node) {
  // A value that is not an object, or an object without markup, logs nothing.
  if (node.vt != VT_DISPATCH || !node.pdispVal) return S_OK;
  if (auto markup = OuterMarkupOf(node.pdispVal)) LogText(LevelXml, *markup);
  return S_OK;
}

HRESULT CScriptLogger::trace() {
  LogText(LevelWarn, u"console.trace feature not implemented yet");
  return S_OK;
}

HRESULT CScriptLogger::group(SAFEARRAY*) {
  LogText(LevelWarn, u"console.group feature not implemented yet");
  return S_OK;
}

HRESULT CScriptLogger::groupEnd() {
  LogText(LevelWarn, u"console.groupEnd feature not implemented yet");
  return S_OK;
}

HRESULT CScriptLogger::time(VARIANT name) {
  // The first start stays: a second time() with the same name does not restart it.
  m_mapTimers.try_emplace(NameOf(name), ReadTimerStart());
  return S_OK;
}

HRESULT CScriptLogger::timeEnd(VARIANT name) {
  const std::u16string timerName = NameOf(name);
  const auto timer = m_mapTimers.find(timerName);
  // A timeEnd without a matching time logs nothing.
  if (timer == m_mapTimers.end()) return S_OK;
  char elapsed[32];
  // The longest text, ": -2147483648 ms", takes 17 characters with its terminator, so 32 are
  // enough.
  std::snprintf(elapsed, sizeof elapsed, ": %d ms", ElapsedMilliseconds(timer->second));
  LogText(LevelTimer, timerName + Ascii(elapsed));
  return S_OK;
}

HRESULT CScriptLogger::profile(VARIANT) {
  LogText(LevelWarn, u"console.profile feature not implemented yet");
  return S_OK;
}

HRESULT CScriptLogger::profileEnd() {
  LogText(LevelWarn, u"console.profileEnd feature not implemented yet");
  return S_OK;
}

HRESULT CScriptLogger::count(VARIANT title) {
  // Trimming comes before the lookup, so " a " and "a" share one counter and log "a: 1", then "a:
  // 2". An empty title logs the bare number.
  const std::u16string trimmed = Trimmed(NameOf(title));
  const INT calls = ++m_mapCounters[trimmed];
  char number[16];
  std::snprintf(number, sizeof number, "%d", calls);
  LogText(LevelCount, trimmed.empty() ? Ascii(number) : trimmed + u": " + Ascii(number));
  return S_OK;
}

// Binds this object to the current helper object, at most once. The argument must be that very
// object; anything else is ignored with S_OK and leaves the logger unbound.
HRESULT CScriptLogger::Init(VARIANT param) {
  if (param.vt != VT_UNKNOWN || !param.punkVal || m_pSink) return S_OK;
  const LiveHelperObject live = CurrentLiveHelperObject();
  if (!live.sink) return S_OK;
  IUnknown* identity = nullptr;
  if (FAILED(param.punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return S_OK;
  // The reference can go at once because only the address is compared. COM guarantees that one
  // object answers IID_IUnknown with the same pointer each time.
  identity->Release();
  if (identity != live.identity) return S_OK;
  m_pSink = live.sink;
  m_sinkSerial = live.serial;
  return S_OK;
}

HRESULT CScriptLogger::get_provider(BSTR* pVal) { return NewBstr(u"Ombrix", pVal); }

HRESULT CScriptLogger::get_currentVersion(BSTR* pVal) { return NewBstr(GetModuleVersionText(), pVal); }

HRESULT CScriptLogger::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) {
  if (!supported || !enabled) return E_POINTER;
  IUnknown* probe = nullptr;
  // The query only tests whether this object has the interface; the reference it yields is
  // released below.
  const HRESULT hr = static_cast<IScriptLogger*>(this)->QueryInterface(iid, reinterpret_cast<void**>(&probe));
  if (FAILED(hr)) {
    *supported = 0;
    *enabled = 0;
    return hr;
  }
  probe->Release();
  *supported = kSupportedSafety;
  *enabled = m_dwSafety;
  return S_OK;
}

HRESULT CScriptLogger::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD options) {
  IUnknown* probe = nullptr;
  if (FAILED(static_cast<IScriptLogger*>(this)->QueryInterface(iid, reinterpret_cast<void**>(&probe)))) return E_NOINTERFACE;
  probe->Release();
  if (mask & ~kSupportedSafety) return E_FAIL;
  // Bits outside the mask keep their value: with 3 stored, mask 1 and options 0 leave 2.
  m_dwSafety = (options & mask) | (m_dwSafety & ~mask);
  return S_OK;
}

IEntrySink* CScriptLogger::LiveSink() const {
  if (!m_pSink) return nullptr;
  // The helper object may be gone (or replaced) while the page still holds this object.
  const LiveHelperObject live = CurrentLiveHelperObject();
  // m_pSink is compared but not dereferenced here, since it may dangle. The serial tells a new
  // helper object from an old one at the same address.
  return live.sink == m_pSink && live.serial == m_sinkSerial ? m_pSink : nullptr;
}

void CScriptLogger::LogText(int level, std::u16string_view text) {
  IEntrySink* sink = LiveSink();
  if (!sink) return;
  try {
    auto entry = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ConsoleEntry{level});
    entry->m_strText.assign(text);
    // The sink owns the entry from here on.
    sink->AddEntry(std::move(entry));
  } catch (const std::bad_alloc&) {
    // Out of memory: nothing is logged.
  }
}

void CScriptLogger::LogArguments(int level, SAFEARRAY* psarray) {
  // Without a sink the arguments are not even formatted. LogText asks again, so the sink it uses
  // was checked after the formatting.
  if (!LiveSink()) return;
  try {
    if (auto text = FormatArguments(psarray)) LogText(level, *text);
  } catch (const std::bad_alloc&) {
  }
}

/*
 * Builds the argument array of an event from small typed pieces. A factory appends the arguments
 * in their declared order to a heap-allocated Storage and calls Finish last, which reverses them
 * and points params at the array. A sink writes through the references, and cancelled reads the
 * flag back from the same Storage, so the object has to outlive the call that fires the event.
 */
#include "host/browser/event_arguments.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"

namespace ombrix::host {

struct EventArguments::Storage {
  std::vector<VARIANT> arguments;  // in declaration order until finished, then reversed
  std::deque<VARIANT> targets;     // what by-reference arguments point at (stable addresses)
  VARIANT_BOOL cancel = VARIANT_FALSE;
  bool hasCancel = false;
  DISPPARAMS params;

  ~Storage() {
    // Clearing a by-reference VARIANT leaves its target alone, so the strings in targets are freed
    // by the second loop and none is freed twice.
    for (VARIANT& value : arguments) VariantClear(&value);
    for (VARIANT& value : targets) VariantClear(&value);
  }

  void AddDispatch(IDispatch* object) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    // The destructor's VariantClear gives this reference back; a null object goes out as a null
    // VT_DISPATCH.
    if (object) object->AddRef();
    arguments.push_back(value);
  }

  // Appending to a deque leaves references to its elements valid, so BeforeNavigate2 can fill in
  // flags afterwards and the pvarVal pointers survive later additions.
  VARIANT& AddTarget() {
    targets.emplace_back();
    VariantInit(&targets.back());
    return targets.back();
  }

  void AddReference(VARIANT& target) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BYREF | VT_VARIANT;
    value.pvarVal = &target;
    arguments.push_back(value);
  }

  void AddStringReference(std::u16string_view text) {
    VARIANT& target = AddTarget();
    target.vt = VT_BSTR;
    target.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    AddReference(target);
  }

  void AddEmptyReference() { AddReference(AddTarget()); }

  void AddBoolean(bool flag) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    arguments.push_back(value);
  }

  void AddString(std::u16string_view text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    arguments.push_back(value);
  }

  void AddCancel() {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BYREF | VT_BOOL;
    // Points into Storage itself, which keeps its heap address when the EventArguments is moved.
    value.pboolVal = &cancel;
    hasCancel = true;
    arguments.push_back(value);
  }

  void Finish() {
    // For FileDownload this puts Cancel at index 0 and the boolean at 1. Nothing may be added
    // afterwards: growing the vector can move the data rgvarg points at, and a second reversal
    // would mix up the order.
    std::reverse(arguments.begin(), arguments.end());
    params.rgvarg = arguments.empty() ? nullptr : arguments.data();
    params.cArgs = static_cast<UINT>(arguments.size());
    params.rgdispidNamedArgs = nullptr;
    params.cNamedArgs = 0;
  }
};

// Finishing the empty list gives an event without arguments a filled-in params. The factories call
// Finish again after adding theirs, which works because reversing an empty list changed nothing.
EventArguments::EventArguments() : m_storage(std::make_unique<Storage>()) { m_storage->Finish(); }
EventArguments::~EventArguments() = default;
EventArguments::EventArguments(EventArguments&&) noexcept = default;
EventArguments& EventArguments::operator=(EventArguments&&) noexcept = default;

EventArguments EventArguments::BeforeNavigate2(IDispatch* browser, std::u16string_view url) {
  EventArguments event;
  Storage& s = *event.m_storage;
  s.AddDispatch(browser);
  s.AddStringReference(url);
  VARIANT& flags = s.AddTarget();
  flags.vt = VT_I4;
  flags.lVal = 0;
  s.AddReference(flags);
  s.AddStringReference(u"");  // target frame name
  s.AddEmptyReference();      // post data
  s.AddStringReference(u"");  // headers
  s.AddCancel();
  s.Finish();
  return event;
}

EventArguments EventArguments::NavigateComplete2(IDispatch* browser, std::u16string_view url) {
  EventArguments event;
  event.m_storage->AddDispatch(browser);
  event.m_storage->AddStringReference(url);
  event.m_storage->Finish();
  return event;
}

EventArguments EventArguments::DocumentComplete(IDispatch* browser, std::u16string_view url) {
  return NavigateComplete2(browser, url);
}

EventArguments EventArguments::FileDownload(bool activeDocument) {
  EventArguments event;
  event.m_storage->AddBoolean(activeDocument);
  event.m_storage->AddCancel();
  event.m_storage->Finish();
  return event;
}

EventArguments EventArguments::PropertyChange(std::u16string_view name) {
  EventArguments event;
  event.m_storage->AddString(name);
  event.m_storage->Finish();
  return event;
}

DISPPARAMS* EventArguments::params() { return &m_storage->params; }

// Comparing with VARIANT_FALSE lets a sink that writes 1 instead of VARIANT_TRUE (-1) cancel as
// well.
bool EventArguments::cancelled() const { return m_storage->hasCancel && m_storage->cancel != VARIANT_FALSE; }

}  // namespace ombrix::host

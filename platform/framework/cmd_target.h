// CCmdTarget and the message maps: a class declares, once, a table from message (and for
// WM_COMMAND / WM_NOTIFY, notification code and control id) to member function; a lookup walks
// the table of the class and then those of its bases.
//
//   class CMyWnd : public CWnd { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//     ON_WM_SIZE()
//     ON_MESSAGE(WM_USER + 1, OnPrivate)
//     ON_BN_CLICKED(IDOK, OnOk)
//   END_MESSAGE_MAP()
#pragma once

#include "platform/base/types.h"
#include "platform/user/messages.h"

class CCmdTarget;

// Calls one handler with the message's parameters; answers the message's result.
using AFX_PMSG = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // 0 ends the table
  UINT nCode;     // notification code for WM_COMMAND and WM_NOTIFY, else 0
  UINT nID;       // first control id for WM_COMMAND and WM_NOTIFY, else 0
  UINT nLastID;   // last control id of the range
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// The run-time description of a class created by the framework (threads started by class).
struct CRuntimeClass {
  const char* m_lpszClassName;
  CCmdTarget* (*m_pfnCreateObject)();
  CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CCmdTarget {
 public:
  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  // The entry of this class's map (or a base's) for the message, code and id; nullptr if none.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
};

namespace ombrix::framework {

template <class Member>
struct MemberOf;
template <class Class, class Result, class... Arguments>
struct MemberOf<Result (Class::*)(Arguments...)> {
  using type = Class;
};

template <auto Member>
auto* Target(CCmdTarget* target) {
  return static_cast<typename MemberOf<decltype(Member)>::type*>(target);
}

// LRESULT OnX(WPARAM, LPARAM)
template <auto Member>
LRESULT MessageThunk(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  return (Target<Member>(target)->*Member)(wParam, lParam);
}
// void OnX(WPARAM, LPARAM)
template <auto Member>
LRESULT ThreadMessageThunk(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  (Target<Member>(target)->*Member)(wParam, lParam);
  return 0;
}
// void OnX()
template <auto Member>
LRESULT CommandThunk(CCmdTarget* target, WPARAM, LPARAM) {
  (Target<Member>(target)->*Member)();
  return 0;
}
// void OnX(NMHDR*, LRESULT*)
template <auto Member>
LRESULT NotifyThunk(CCmdTarget* target, WPARAM, LPARAM lParam) {
  LRESULT result = 0;
  (Target<Member>(target)->*Member)(reinterpret_cast<NMHDR*>(lParam), &result);
  return result;
}

}  // namespace ombrix::framework

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                \
    using ThisClass [[maybe_unused]] = theClass;                                   \
    using TheBaseClass = baseClass;                                                \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                  \
  {0, 0, 0, 0, nullptr}                                                    \
  }                                                                        \
  ;                                                                        \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &entries[0]}; \
  return &messageMap;                                                      \
  }

#define ON_MESSAGE(message, memberFxn) {message, 0, 0, 0, &ombrix::framework::MessageThunk<&ThisClass::memberFxn>},
#define ON_THREAD_MESSAGE(message, memberFxn) \
  {message, 0, 0, 0, &ombrix::framework::ThreadMessageThunk<&ThisClass::memberFxn>},
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, id, id, &ombrix::framework::CommandThunk<&ThisClass::memberFxn>},
#define ON_COMMAND_RANGE_NOARGS(id, lastId, memberFxn) \
  {WM_COMMAND, 0, id, lastId, &ombrix::framework::CommandThunk<&ThisClass::memberFxn>},
#define ON_CONTROL(code, id, memberFxn) \
  {WM_COMMAND, code, id, id, &ombrix::framework::CommandThunk<&ThisClass::memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn) \
  {WM_NOTIFY, static_cast<UINT>(code), id, id, &ombrix::framework::NotifyThunk<&ThisClass::memberFxn>},

#define DECLARE_DYNCREATE(theClass)                  \
 public:                                            \
  static const CRuntimeClass class##theClass;        \
  static CCmdTarget* CreateObject();                 \
  const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                                   \
  CCmdTarget* theClass::CreateObject() { return new theClass; }                                    \
  const CRuntimeClass theClass::class##theClass = {#theClass, &theClass::CreateObject};            \
  const CRuntimeClass* theClass::GetRuntimeClass() const { return &theClass::class##theClass; }

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

// The module-wide tables through which the parts of one browser window find each other, keyed
// by the id of the window's user-interface thread, with their lock and the instance counter.
//
// Each table guards itself: a lookup may run on one thread while another stores or removes
// another key, and a lookup only copies the value out under the table's lock (it never calls
// into another object while holding it). A store under an existing key replaces the value
// without releasing it: the tables own nothing, and nothing is released when they go.
#pragma once

#include <mutex>
#include <unordered_map>

#include "platform/base/critical_section.h"
#include "platform/base/types.h"

class CJSPageInfo;
class CEvaluateExpressionData;

template <class Value>
class CThreadMap {
 public:
  void SetAt(DWORD threadId, Value value) {
    std::lock_guard lock(m_lock);
    m_map[threadId] = value;
  }
  // TRUE with the value copied out when the thread has an entry.
  BOOL Lookup(DWORD threadId, Value& value) const {
    std::lock_guard lock(m_lock);
    auto found = m_map.find(threadId);
    if (found == m_map.end()) return FALSE;
    value = found->second;
    return TRUE;
  }
  // TRUE when an entry was removed.
  BOOL RemoveKey(DWORD threadId) {
    std::lock_guard lock(m_lock);
    return m_map.erase(threadId) ? TRUE : FALSE;
  }

 private:
  mutable std::mutex m_lock;
  std::unordered_map<DWORD, Value> m_map;
};

// The notifier bar of the thread's browser window.
extern CThreadMap<HWND> g_mapThreadNotifier;
// The page record of the thread's browser window.
extern CThreadMap<CJSPageInfo*> g_mapThreadPageInfo;
// The thread's window hook.
extern CThreadMap<HHOOK> g_mapThreadHook;
// The evaluation waiting for the thread's script to stop.
extern CThreadMap<CEvaluateExpressionData*> g_mapThreadEvaluation;

// Taken by the helper object's constructor and destructor around the creation and removal of
// the page record and the hook.
extern CRITICAL_SECTION g_csThreadTables;

// Live helper objects in the process; changed only by InterlockedIncrement/Decrement.
extern LONG volatile g_nBHOInstances;

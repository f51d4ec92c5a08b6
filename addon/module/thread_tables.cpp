/*
 * Defines the thread-keyed tables, the helper object count, and the critical section, which a
 * static object creates before module start-up code can enter it.
 */
#include "addon/module/thread_tables.h"

CThreadMap<HWND> g_mapThreadNotifier;
CThreadMap<CJSPageInfo*> g_mapThreadPageInfo;
CThreadMap<HHOOK> g_mapThreadHook;
CThreadMap<CEvaluateExpressionData*> g_mapThreadEvaluation;

CRITICAL_SECTION g_csThreadTables;

LONG volatile g_nBHOInstances = 0;

namespace {

// The lock lives from module load to module unload.
struct ThreadTablesLock {
  ThreadTablesLock() { InitializeCriticalSection(&g_csThreadTables); }
  ~ThreadTablesLock() { DeleteCriticalSection(&g_csThreadTables); }
  // A copy would delete the same critical section a second time.
  ThreadTablesLock(const ThreadTablesLock&) = delete;
  ThreadTablesLock& operator=(const ThreadTablesLock&) = delete;
};
const ThreadTablesLock g_threadTablesLock;

}  // namespace

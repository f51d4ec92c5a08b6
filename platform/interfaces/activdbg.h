// Active Script Debugging: the machine debug manager, the remote debug applications of the
// script hosts, their threads, stack frames, documents, expression contexts and expressions,
// and the interfaces a debugger implements to attach to an application. The host's
// debugging service implements the application side; a debugger implements
// IApplicationDebugger and the event interfaces.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

// Defines the binary contract between a debugger and a script host as pure virtual COM interfaces,
// with no state or code of its own. A debugger enumerates applications through the machine debug
// manager, connects to one and is then called with a stopped thread. From the thread it walks to
// stack frames, from a frame to a code context, and from there to a document context and a text
// position. Resuming goes through the application, not through the thread that was handed over.
// Declaration order fixes the vtable layout, so inserting or reordering methods breaks callers
// built against the old order. These forward declarations let the interfaces refer to one another
// in cycles.
struct IApplicationDebugger;
struct IDebugApplicationNode;
struct IDebugApplicationThread;
struct IDebugCodeContext;
struct IDebugDocument;
struct IDebugDocumentContext;
struct IDebugDocumentText;
struct IDebugExpression;
struct IDebugExpressionCallBack;
struct IDebugProperty;
struct IDebugStackFrame;
struct IEnumDebugApplicationNodes;
struct IEnumDebugCodeContexts;
struct IEnumDebugExpressionContexts;
struct IEnumDebugStackFrames;
struct IEnumRemoteDebugApplications;
struct IEnumRemoteDebugApplicationThreads;
struct IRemoteDebugApplication;
struct IRemoteDebugApplicationThread;

using DOCUMENTNAMETYPE = DWORD;
// Chooses which form of a document's name IDebugDocumentInfo::GetName returns, so names fetched
// with different values must not be compared with each other.
constexpr DOCUMENTNAMETYPE DOCUMENTNAMETYPE_APPNODE = 0;
constexpr DOCUMENTNAMETYPE DOCUMENTNAMETYPE_TITLE = 1;
constexpr DOCUMENTNAMETYPE DOCUMENTNAMETYPE_FILE_TAIL = 2;
constexpr DOCUMENTNAMETYPE DOCUMENTNAMETYPE_URL = 3;
constexpr DOCUMENTNAMETYPE DOCUMENTNAMETYPE_UNIQUE_TITLE = 4;

using BREAKREASON = DWORD;
// Reason given to IApplicationDebugger::onHandleBreakPoint. The error argument of that call
// belongs with BREAKREASON_ERROR.
constexpr BREAKREASON BREAKREASON_STEP = 0;
constexpr BREAKREASON BREAKREASON_BREAKPOINT = 1;
constexpr BREAKREASON BREAKREASON_DEBUGGER_BLOCK = 2;
constexpr BREAKREASON BREAKREASON_HOST_INITIATED = 3;
constexpr BREAKREASON BREAKREASON_LANGUAGE_INITIATED = 4;
constexpr BREAKREASON BREAKREASON_DEBUGGER_HALT = 5;
constexpr BREAKREASON BREAKREASON_ERROR = 6;
constexpr BREAKREASON BREAKREASON_JIT = 7;

using BREAKRESUMEACTION = DWORD;
// Second argument of ResumeFromBreakPoint. This type, BREAKREASON and ERRORRESUMEACTION are
// aliases of DWORD, so the compiler accepts a mix-up: 1 is BREAKREASON_BREAKPOINT there but
// BREAKRESUMEACTION_CONTINUE here.
constexpr BREAKRESUMEACTION BREAKRESUMEACTION_ABORT = 0;
constexpr BREAKRESUMEACTION BREAKRESUMEACTION_CONTINUE = 1;
constexpr BREAKRESUMEACTION BREAKRESUMEACTION_STEP_INTO = 2;
constexpr BREAKRESUMEACTION BREAKRESUMEACTION_STEP_OVER = 3;
constexpr BREAKRESUMEACTION BREAKRESUMEACTION_STEP_OUT = 4;
constexpr BREAKRESUMEACTION BREAKRESUMEACTION_IGNORE = 5;

using ERRORRESUMEACTION = DWORD;
// Third argument of ResumeFromBreakPoint, meaningful after a stop on an error. Zero is not a
// neutral value: it asks for the failing statement to run again.
constexpr ERRORRESUMEACTION ERRORRESUMEACTION_ReexecuteErrorStatement = 0;
constexpr ERRORRESUMEACTION ERRORRESUMEACTION_AbortCallAndReturnErrorToCaller = 1;
constexpr ERRORRESUMEACTION ERRORRESUMEACTION_SkipErrorStatement = 2;

using BREAKPOINT_STATE = DWORD;
// Passed to IDebugCodeContext::SetBreakPoint. Removing a breakpoint is also a state change, to
// BREAKPOINT_DELETED, as that interface has no separate removal method.
constexpr BREAKPOINT_STATE BREAKPOINT_DELETED = 0;
constexpr BREAKPOINT_STATE BREAKPOINT_DISABLED = 1;
constexpr BREAKPOINT_STATE BREAKPOINT_ENABLED = 2;

// Flags of IDebugExpressionContext::ParseLanguageText.
constexpr DWORD DEBUG_TEXT_ISEXPRESSION = 0x00000001;
// The flags are single bits to be combined with |. For example, an expression whose value is
// wanted without changing the program is 0x01 | 0x02 | 0x04 = 0x07.
constexpr DWORD DEBUG_TEXT_RETURNVALUE = 0x00000002;
constexpr DWORD DEBUG_TEXT_NOSIDEEFFECTS = 0x00000004;
constexpr DWORD DEBUG_TEXT_ALLOWBREAKPOINTS = 0x00000008;
constexpr DWORD DEBUG_TEXT_ALLOWERRORREPORT = 0x00000010;
constexpr DWORD DEBUG_TEXT_EVALUATETOCODECONTEXT = 0x00000020;

// States of IRemoteDebugApplicationThread::GetState.
constexpr DWORD THREAD_STATE_RUNNING = 0x00000001;
// The states are separate bits and can occur together, so test them with & and not with ==. A
// thread both suspended and blocked reads 0x2 | 0x4 = 0x6, which equals neither constant.
constexpr DWORD THREAD_STATE_SUSPENDED = 0x00000002;
constexpr DWORD THREAD_BLOCKED = 0x00000004;
constexpr DWORD THREAD_OUT_OF_CONTEXT = 0x00000008;

using SOURCE_TEXT_ATTR = WORD;
using TEXT_DOC_ATTR = DWORD;
constexpr TEXT_DOC_ATTR TEXT_DOC_ATTR_READONLY = 0x00000001;

// One element filled in by IEnumDebugStackFrames::Next. It has no destructor, so the receiver must
// release the interface pointers itself; the null defaults let cleanup code tell an unfilled
// element from a filled one.
struct DebugStackFrameDescriptor {
  IDebugStackFrame* pdsf = nullptr;
  // dwMin and dwLim bound the stretch of stack that belongs to the frame, with dwLim just past its
  // end. A debugger uses them to put frames from several script engines into one order.
  DWORD dwMin = 0;
  DWORD dwLim = 0;
  BOOL fFinal = FALSE;
  // When not null, it tells a reader that merges several enumerations to stop the current one and
  // continue from this object.
  IUnknown* punkFinal = nullptr;
};

// --- Errors ---

struct IActiveScriptError : public IUnknown {
  // The strings inside EXCEPINFO are BSTRs that pass to the caller, who must free them.
  virtual HRESULT GetExceptionInfo(EXCEPINFO* info) = 0;
  // sourceContext identifies the block of script, so the line number means nothing without it when
  // a host has loaded several blocks.
  virtual HRESULT GetSourcePosition(DWORD* sourceContext, ULONG* lineNumber, LONG* characterPosition) = 0;
  virtual HRESULT GetSourceLineText(BSTR* line) = 0;
};
OMBRIX_INTERFACE_ID(IActiveScriptError, "{EAE1BA61-A4ED-11CF-8F20-00805F2CD064}");

struct IActiveScriptErrorDebug : public IActiveScriptError {
  // Gives the error's place as a context, which IDebugDocumentText::GetPositionOfContext turns
  // into a position and length for highlighting.
  virtual HRESULT GetDocumentContext(IDebugDocumentContext** context) = 0;
  virtual HRESULT GetStackFrame(IDebugStackFrame** frame) = 0;
};
OMBRIX_INTERFACE_ID(IActiveScriptErrorDebug, "{51973C12-CB0C-11D0-B5C9-00A0244A0E7A}");

// --- Documents ---

struct IDebugDocumentInfo : public IUnknown {
  virtual HRESULT GetName(DOCUMENTNAMETYPE type, BSTR* name) = 0;
  virtual HRESULT GetDocumentClassId(CLSID* classId) = 0;
};
OMBRIX_INTERFACE_ID(IDebugDocumentInfo, "{51973C1F-CB0C-11D0-B5C9-00A0244A0E7A}");

// Separates naming a document from obtaining it: a debugger can list names through the inherited
// GetName and call GetDocument when the text is needed.
struct IDebugDocumentProvider : public IDebugDocumentInfo {
  virtual HRESULT GetDocument(IDebugDocument** document) = 0;
};
OMBRIX_INTERFACE_ID(IDebugDocumentProvider, "{51973C20-CB0C-11D0-B5C9-00A0244A0E7A}");

// Adds no methods but has its own id. To read the text, query the object for IDebugDocumentText.
struct IDebugDocument : public IDebugDocumentInfo {};
OMBRIX_INTERFACE_ID(IDebugDocument, "{51973C21-CB0C-11D0-B5C9-00A0244A0E7A}");

// Positions count characters from 0; lines are zero-based.
struct IDebugDocumentText : public IDebugDocument {
  virtual HRESULT GetDocumentAttributes(TEXT_DOC_ATTR* attributes) = 0;
  virtual HRESULT GetSize(ULONG* lines, ULONG* characters) = 0;
  virtual HRESULT GetPositionOfLine(ULONG line, ULONG* position) = 0;
  virtual HRESULT GetLineOfPosition(ULONG position, ULONG* line, ULONG* offsetInLine) = 0;
  // Copies at most `maximum` characters from `position`; attributes may be null.
  virtual HRESULT GetText(ULONG position, WCHAR* characters, SOURCE_TEXT_ATTR* attributes, ULONG* fetched,
                          ULONG maximum) = 0;
  virtual HRESULT GetPositionOfContext(IDebugDocumentContext* context, ULONG* position, ULONG* length) = 0;
  // Inverse of GetPositionOfContext. A context covers a range of text, hence the length beside the
  // position.
  virtual HRESULT GetContextOfPosition(ULONG position, ULONG length, IDebugDocumentContext** context) = 0;
};
OMBRIX_INTERFACE_ID(IDebugDocumentText, "{51973C22-CB0C-11D0-B5C9-00A0244A0E7A}");

// The part of the document helper that a debugger reads: the document's node.
struct IDebugDocumentHelper32 : public IUnknown {
  virtual HRESULT GetDebugApplicationNode(IDebugApplicationNode** node) = 0;
};
OMBRIX_INTERFACE_ID(IDebugDocumentHelper32, "{51973C26-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IDebugDocumentContext : public IUnknown {
  virtual HRESULT GetDocument(IDebugDocument** document) = 0;
  // Yields an enumerator because one place in the source can correspond to several places in the
  // running code, or to none yet.
  virtual HRESULT EnumCodeContexts(IEnumDebugCodeContexts** contexts) = 0;
};
OMBRIX_INTERFACE_ID(IDebugDocumentContext, "{51973C28-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IDebugCodeContext : public IUnknown {
  virtual HRESULT GetDocumentContext(IDebugDocumentContext** context) = 0;
  // Breakpoints are set on code, not on text. From a line, the path is GetPositionOfLine,
  // GetContextOfPosition, EnumCodeContexts, then this method on the contexts found.
  virtual HRESULT SetBreakPoint(BREAKPOINT_STATE state) = 0;
};
OMBRIX_INTERFACE_ID(IDebugCodeContext, "{51973C13-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IEnumDebugCodeContexts : public IUnknown {
  // Follows the COM enumerator convention, as do the other Next methods here: with 3 elements
  // left, asking for 5 returns S_FALSE with *fetched = 3. Returned pointers carry references that
  // the caller releases.
  virtual HRESULT Next(ULONG count, IDebugCodeContext** contexts, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  // The copy starts at the current position and then advances independently of this enumerator.
  virtual HRESULT Clone(IEnumDebugCodeContexts** copy) = 0;
};
OMBRIX_INTERFACE_ID(IEnumDebugCodeContexts, "{51973C1D-CB0C-11D0-B5C9-00A0244A0E7A}");

// --- Stack frames and expressions ---

struct IDebugStackFrame : public IUnknown {
  // First step from a frame to its source: the code context's GetDocumentContext leads on to the
  // document.
  virtual HRESULT GetCodeContext(IDebugCodeContext** context) = 0;
  virtual HRESULT GetDescriptionString(BOOL longForm, BSTR* description) = 0;
  virtual HRESULT GetLanguageString(BOOL longForm, BSTR* language) = 0;
  virtual HRESULT GetThread(IDebugApplicationThread** thread) = 0;
  virtual HRESULT GetDebugProperty(IDebugProperty** property) = 0;
};
OMBRIX_INTERFACE_ID(IDebugStackFrame, "{51973C17-CB0C-11D0-B5C9-00A0244A0E7A}");

// Each descriptor given out carries a reference on its frame.
struct IEnumDebugStackFrames : public IUnknown {
  virtual HRESULT Next(ULONG count, DebugStackFrameDescriptor* frames, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumDebugStackFrames** copy) = 0;
};
OMBRIX_INTERFACE_ID(IEnumDebugStackFrames, "{51973C1E-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IDebugExpressionCallBack : public IUnknown {
  // Carries no result, so the receiver fetches it afterwards with one of the GetResult methods of
  // the expression.
  virtual HRESULT onComplete() = 0;
};
OMBRIX_INTERFACE_ID(IDebugExpressionCallBack, "{51973C16-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IDebugExpression : public IUnknown {
  // Runs the expression; the callback's onComplete comes on another thread once it is done.
  virtual HRESULT Start(IDebugExpressionCallBack* callback) = 0;
  // The evaluation may finish while this call is being made, so a caller must be ready for a
  // completed result as well as an aborted one.
  virtual HRESULT Abort() = 0;
  // S_OK when complete, S_FALSE while running.
  virtual HRESULT QueryIsComplete() = 0;
  // The result code is S_OK when the evaluation succeeded, else the failure; the text is the
  // value's or the error's text.
  virtual HRESULT GetResultAsString(HRESULT* result, BSTR* text) = 0;
  // Two codes need checking: the return value tells whether this call worked, *result whether the
  // evaluation did.
  virtual HRESULT GetResultAsDebugProperty(HRESULT* result, IDebugProperty** property) = 0;
};
OMBRIX_INTERFACE_ID(IDebugExpression, "{51973C14-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IDebugExpressionContext : public IUnknown {
  // Prepares the text without running it; IDebugExpression::Start does that. radix is the base for
  // numbers, such as 10 or 16, and flags takes DEBUG_TEXT_ values.
  virtual HRESULT ParseLanguageText(LPCOLESTR code, UINT radix, LPCOLESTR delimiter, DWORD flags,
                                    IDebugExpression** expression) = 0;
  virtual HRESULT GetLanguageInfo(BSTR* language, GUID* languageId) = 0;
};
OMBRIX_INTERFACE_ID(IDebugExpressionContext, "{51973C15-CB0C-11D0-B5C9-00A0244A0E7A}");

// --- Applications, threads and nodes ---

struct IDebugApplicationNode : public IDebugDocumentProvider {
  virtual HRESULT EnumChildren(IEnumDebugApplicationNodes** children) = 0;
  virtual HRESULT GetParent(IDebugApplicationNode** parent) = 0;
  // Sets the provider that the node stands for, although the node is itself a provider through its
  // base interface.
  virtual HRESULT SetDocumentProvider(IDebugDocumentProvider* provider) = 0;
  // Ends the node's life, whereas Detach takes it out of its parent and leaves it fit to be
  // attached again.
  virtual HRESULT Close() = 0;
  virtual HRESULT Attach(IDebugApplicationNode* parent) = 0;
  virtual HRESULT Detach() = 0;
};
OMBRIX_INTERFACE_ID(IDebugApplicationNode, "{51973C34-CB0C-11D0-B5C9-00A0244A0E7A}");

// The outgoing interface of a node's connection point.
struct IDebugApplicationNodeEvents : public IUnknown {
  // One attachment is seen from both ends: the parent's sinks receive onAddChild with the child,
  // the child's sinks receive onAttach with the parent.
  virtual HRESULT onAddChild(IDebugApplicationNode* child) = 0;
  virtual HRESULT onRemoveChild(IDebugApplicationNode* child) = 0;
  virtual HRESULT onDetach() = 0;
  virtual HRESULT onAttach(IDebugApplicationNode* parent) = 0;
};
OMBRIX_INTERFACE_ID(IDebugApplicationNodeEvents, "{51973C35-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IEnumDebugApplicationNodes : public IUnknown {
  virtual HRESULT Next(ULONG count, IDebugApplicationNode** nodes, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumDebugApplicationNodes** copy) = 0;
};
OMBRIX_INTERFACE_ID(IEnumDebugApplicationNodes, "{51973C3A-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IRemoteDebugApplicationThread : public IUnknown {
  virtual HRESULT GetSystemThreadId(DWORD* threadId) = 0;
  virtual HRESULT GetApplication(IRemoteDebugApplication** application) = 0;
  // The frames of a thread stopped in a break, innermost first.
  virtual HRESULT EnumStackFrames(IEnumDebugStackFrames** frames) = 0;
  virtual HRESULT GetDescription(BSTR* description, BSTR* state) = 0;
  virtual HRESULT SetNextStatement(IDebugStackFrame* frame, IDebugCodeContext* context) = 0;
  virtual HRESULT GetState(DWORD* state) = 0;
  // Suspensions nest by count, so two calls of Suspend need two of Resume. This is separate from a
  // break, which ends through ResumeFromBreakPoint.
  virtual HRESULT Suspend(DWORD* count) = 0;
  virtual HRESULT Resume(DWORD* count) = 0;
  virtual HRESULT GetSuspendCount(DWORD* count) = 0;
};
OMBRIX_INTERFACE_ID(IRemoteDebugApplicationThread, "{51973C37-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IEnumRemoteDebugApplicationThreads : public IUnknown {
  virtual HRESULT Next(ULONG count, IRemoteDebugApplicationThread** threads, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumRemoteDebugApplicationThreads** copy) = 0;
};
OMBRIX_INTERFACE_ID(IEnumRemoteDebugApplicationThreads, "{51973C3C-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IRemoteDebugApplication : public IUnknown {
  virtual HRESULT ResumeFromBreakPoint(IRemoteDebugApplicationThread* thread, BREAKRESUMEACTION breakAction,
                                       ERRORRESUMEACTION errorAction) = 0;
  // Every thread of the application stops when it next runs script.
  virtual HRESULT CauseBreak() = 0;
  // One debugger at a time: a second one is refused.
  virtual HRESULT ConnectDebugger(IApplicationDebugger* debugger) = 0;
  virtual HRESULT DisconnectDebugger() = 0;
  virtual HRESULT GetDebugger(IApplicationDebugger** debugger) = 0;
  // Creates the object in the application's process, which lets a debugger run code of its own
  // beside the script.
  virtual HRESULT CreateInstanceAtApplication(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid,
                                              IUnknown** object) = 0;
  // The HRESULT is the whole answer; a failure from the remote call itself also means that the
  // application cannot be reached.
  virtual HRESULT QueryAlive() = 0;
  virtual HRESULT EnumThreads(IEnumRemoteDebugApplicationThreads** threads) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  // Start of the document tree: descend with EnumChildren and call GetDocument on the nodes of
  // interest.
  virtual HRESULT GetRootNode(IDebugApplicationNode** node) = 0;
  virtual HRESULT EnumGlobalExpressionContexts(IEnumDebugExpressionContexts** contexts) = 0;
};
OMBRIX_INTERFACE_ID(IRemoteDebugApplication, "{51973C30-CB0C-11D0-B5C9-00A0244A0E7A}");

// Not derived from IRemoteDebugApplication, so it must be obtained with QueryInterface; a cast
// between the two would call through the wrong vtable.
struct IRemoteDebugApplicationEx : public IUnknown {
  virtual HRESULT GetHostPid(DWORD* processId) = 0;
  virtual HRESULT GetHostMachineName(BSTR* name) = 0;
  virtual HRESULT SetLocale(DWORD codePage) = 0;
};
OMBRIX_INTERFACE_ID(IRemoteDebugApplicationEx, "{51973C01-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IEnumRemoteDebugApplications : public IUnknown {
  virtual HRESULT Next(ULONG count, IRemoteDebugApplication** applications, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumRemoteDebugApplications** copy) = 0;
};
OMBRIX_INTERFACE_ID(IEnumRemoteDebugApplications, "{51973C3B-CB0C-11D0-B5C9-00A0244A0E7A}");

// --- Debuggers and the machine debug manager ---

struct IApplicationDebugger : public IUnknown {
  virtual HRESULT QueryAlive() = 0;
  virtual HRESULT CreateInstanceAtDebugger(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid,
                                           IUnknown** object) = 0;
  // The text is a borrowed pointer, not a BSTR handed over: copy it to keep it after the call, and
  // do not free it.
  virtual HRESULT onDebugOutput(LPCOLESTR text) = 0;
  // A thread of the application has stopped; it stays stopped until the debugger resumes it.
  virtual HRESULT onHandleBreakPoint(IRemoteDebugApplicationThread* thread, BREAKREASON reason,
                                     IActiveScriptErrorDebug* error) = 0;
  virtual HRESULT onClose() = 0;
  virtual HRESULT onDebuggerEvent(REFIID iid, IUnknown* event) = 0;
};
OMBRIX_INTERFACE_ID(IApplicationDebugger, "{51973C2A-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IApplicationDebuggerUI : public IUnknown {
  virtual HRESULT BringDocumentToTop(IDebugDocumentText* document) = 0;
  // A script could not be compiled; the context marks the error's place.
  virtual HRESULT BringDocumentContextToTop(IDebugDocumentContext* context) = 0;
};
OMBRIX_INTERFACE_ID(IApplicationDebuggerUI, "{51973C2B-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IDebugSessionProvider : public IUnknown {
  // Hands an application to a debugger that is not attached yet; attaching is then done with
  // ConnectDebugger on that application.
  virtual HRESULT StartDebugSession(IRemoteDebugApplication* application) = 0;
};
OMBRIX_INTERFACE_ID(IDebugSessionProvider, "{51973C29-CB0C-11D0-B5C9-00A0244A0E7A}");

struct IMachineDebugManager : public IUnknown {
  // Keep the cookie: RemoveApplication accepts nothing else to identify the registration.
  virtual HRESULT AddApplication(IRemoteDebugApplication* application, DWORD* cookie) = 0;
  virtual HRESULT RemoveApplication(DWORD cookie) = 0;
  virtual HRESULT EnumApplications(IEnumRemoteDebugApplications** applications) = 0;
};
OMBRIX_INTERFACE_ID(IMachineDebugManager, "{51973C2C-CB0C-11D0-B5C9-00A0244A0E7A}");

// The outgoing interface of the manager's connection point.
struct IMachineDebugManagerEvents : public IUnknown {
  virtual HRESULT onAddApplication(IRemoteDebugApplication* application, DWORD cookie) = 0;
  // Carries the same cookie as onAddApplication, so a listener can match a removal to its own
  // record.
  virtual HRESULT onRemoveApplication(IRemoteDebugApplication* application, DWORD cookie) = 0;
};
OMBRIX_INTERFACE_ID(IMachineDebugManagerEvents, "{51973C2E-CB0C-11D0-B5C9-00A0244A0E7A}");

// Class id for creating the manager object, distinct from the interface id of IMachineDebugManager
// that is requested from it.
inline constexpr CLSID CLSID_MachineDebugManager = ::ombrix::com::MakeGuid("{0C0A3666-30C9-11D0-8F20-00805F2CD064}");

// Error capture: one record per stack frame of a stopped thread, or one record for a syntax
// error, posted to the notifier window of the thread whose script failed.
#include <memory>
#include <vector>

#include "addon/console/js_error_info.h"
#include "addon/debugger/quoringer.h"
#include "addon/module/private_messages.h"
#include "addon/module/thread_tables.h"

namespace {

using ombrix::com::ComPtr;

// Takes ownership of the string and frees it. Null gives empty text, and SysFreeString accepts
// null.
std::u16string TakeText(BSTR text) {
  std::u16string out = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
  SysFreeString(text);
  return out;
}

// The thread's notifier window, or null when its browser window has none.
HWND NotifierOf(DWORD threadId) {
  HWND notifier = nullptr;
  return g_mapThreadNotifier.Lookup(threadId, notifier) ? notifier : nullptr;
}

void PostRecord(HWND notifier, std::unique_ptr<CJSErrorInfo> record) {
  // The window owns the record only once the post has succeeded; otherwise the unique_ptr frees
  // it. release() merely forgets the pointer, so it does no harm if the receiver has already
  // deleted the record.
  if (PostMessageW(notifier, WM_ADD_ENTRY, 0, reinterpret_cast<LPARAM>(record.get()))) record.release();
}

}  // namespace

// A halt is first offered to HandOffEvaluation. Otherwise an error, if there is one and the thread
// has a notifier window, is captured as a chain of records and posted. The thread is then resumed
// whether or not anything was captured.
HRESULT CQuoringer::onHandleBreakPoint(IRemoteDebugApplicationThread* thread, BREAKREASON reason,
                                       IActiveScriptErrorDebug* error) {
  if (thread == nullptr) return S_OK;
  ComPtr<IRemoteDebugApplication> application;
  thread->GetApplication(application.ReleaseAndGetAddressOf());
  DWORD threadId = 0;
  thread->GetSystemThreadId(&threadId);
  // When the evaluation takes the halt, the thread is not resumed here.
  if (reason == BREAKREASON_DEBUGGER_HALT && HandOffEvaluation(thread, threadId)) return S_OK;
  if (error != nullptr && reason != BREAKREASON_DEBUGGER_HALT) {
    if (HWND notifier = NotifierOf(threadId)) {
      // Made before the stack is read, so an error without any frames is still posted with its
      // description.
      auto head = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindRuntimeError});
      EXCEPINFO info{};
      if (SUCCEEDED(error->GetExceptionInfo(&info))) {
        head->m_strDescription = TakeText(info.bstrDescription);
        head->m_strErrorSource = TakeText(info.bstrSource);
        // The caller owns all three strings of EXCEPINFO; this one is not shown but must still be
        // freed.
        SysFreeString(info.bstrHelpFile);
      }
      ComPtr<IEnumDebugStackFrames> frames;
      if (SUCCEEDED(thread->EnumStackFrames(frames.ReleaseAndGetAddressOf())) && frames) {
        CJSErrorInfo* current = nullptr;
        DebugStackFrameDescriptor descriptor{};
        ULONG fetched = 0;
        while (frames->Next(1, &descriptor, &fetched) == S_OK && fetched == 1) {
          // The descriptor carries references that the caller must release. Adopt takes over the
          // frame's without adding one, and punkFinal is released by hand on each pass.
          ComPtr<IDebugStackFrame> frame = ComPtr<IDebugStackFrame>::Adopt(descriptor.pdsf);
          if (descriptor.punkFinal) descriptor.punkFinal->Release();
          // The first frame fills the head and each later one is appended: three frames give the
          // head plus two chained records, with the error's description on the head only.
          if (current == nullptr) {
            current = head.get();
          } else {
            current->m_pNext = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindRuntimeError});
            current = current->m_pNext.get();
          }
          FillFrame(*current, frame.Get());
        }
      }
      PostRecord(notifier, std::move(head));
    }
  }
  // Comes after the capture, because the frames describe the thread while it is stopped.
  ResumeThread(thread, application.Get());
  return S_OK;
}

// The failed call is aborted and its error returned to the caller. Without an application there is
// nothing to resume through.
void CQuoringer::ResumeThread(IRemoteDebugApplicationThread* thread, IRemoteDebugApplication* application) {
  if (application != nullptr) {
    application->ResumeFromBreakPoint(thread, BREAKRESUMEACTION_CONTINUE,
                                      ERRORRESUMEACTION_AbortCallAndReturnErrorToCaller);
  }
}

// Fills what the frame can supply. The description is stored first, so a frame without a code
// context or document still has its text.
void CQuoringer::FillFrame(CJSErrorInfo& record, IDebugStackFrame* frame) {
  if (frame == nullptr) return;
  BSTR description = nullptr;
  if (SUCCEEDED(frame->GetDescriptionString(TRUE, &description))) record.m_strText = TakeText(description);
  ComPtr<IDebugCodeContext> code;
  ComPtr<IDebugDocumentContext> context;
  ComPtr<IDebugDocument> document;
  if (FAILED(frame->GetCodeContext(code.ReleaseAndGetAddressOf())) || !code ||
      FAILED(code->GetDocumentContext(context.ReleaseAndGetAddressOf())) || !context) {
    return;
  }
  if (SUCCEEDED(context->GetDocument(document.ReleaseAndGetAddressOf())) && document) {
    FillLocation(record, document.Get(), context.Get());
  }
}

void CQuoringer::FillLocation(CJSErrorInfo& record, IDebugDocument* document, IDebugDocumentContext* context) {
  // Pairs each kind of name with the record field it fills, so one loop serves all three.
  const struct {
    DOCUMENTNAMETYPE type;
    std::u16string CJSErrorInfo::*field;
  } names[] = {{DOCUMENTNAMETYPE_TITLE, &CJSErrorInfo::m_strTitle},
               {DOCUMENTNAMETYPE_FILE_TAIL, &CJSErrorInfo::m_strFileName},
               {DOCUMENTNAMETYPE_URL, &CJSErrorInfo::m_strUrl}};
  for (const auto& name : names) {
    BSTR text = nullptr;
    if (SUCCEEDED(document->GetName(name.type, &text))) {
      auto value = TakeText(text);
      // An empty name leaves the field as it was.
      if (!value.empty()) record.*name.field = std::move(value);
    }
  }
  ComPtr<IDebugDocumentText> text;
  // A document that offers no text keeps its names, while position, line and source stay at their
  // defaults.
  if (FAILED(document->QueryInterface(text.ReleaseAndGetAddressOf())) || !text) return;
  ULONG position = 0, length = 0, line = 0, column = 0, lines = 0, characters = 0;
  if (SUCCEEDED(text->GetPositionOfContext(context, &position, &length))) {
    record.m_nPosition = static_cast<INT>(position);
    record.m_nLength = static_cast<INT>(length);
  }
  if (SUCCEEDED(text->GetLineOfPosition(position, &line, &column))) {
    record.m_nLine = static_cast<INT>(line);
    record.m_nColumn = static_cast<INT>(column);
  }
  if (SUCCEEDED(text->GetSize(&lines, &characters))) {
    // One element more than the text, all zero, so the text is terminated even if GetText adds no
    // null: 5 characters get 6 elements, and the last stays 0.
    std::vector<WCHAR> buffer(static_cast<std::size_t>(characters) + 1, 0);
    ULONG fetched = 0;
    if (SUCCEEDED(text->GetText(0, buffer.data(), nullptr, &fetched, characters))) {
      record.m_strSourceText = std::u16string(buffer.data());
    }
  }
}

// Serves as the report of a syntax error: the context leads to its document, the document's node
// to a thread, and the thread to the notifier window. If a link is missing, nothing is posted and
// the answer is still S_OK.
HRESULT CQuoringer::BringDocumentContextToTop(IDebugDocumentContext* context) {
  if (context == nullptr) return S_OK;
  ComPtr<IDebugDocument> document;
  ComPtr<IDebugDocumentHelper32> helper;
  ComPtr<IDebugApplicationNode> node;
  if (FAILED(context->GetDocument(document.ReleaseAndGetAddressOf())) || !document ||
      FAILED(document->QueryInterface(helper.ReleaseAndGetAddressOf())) || !helper ||
      FAILED(helper->GetDebugApplicationNode(node.ReleaseAndGetAddressOf())) || !node) {
    return S_OK;
  }
  HWND notifier = NotifierOf(ThreadIdOfNode(node.Get()));
  if (notifier == nullptr) return S_OK;
  auto record = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindSyntaxError});
  // No error object comes with this call, so the description is a fixed text.
  record->m_strDescription = u"Syntax error";
  FillLocation(*record, document.Get(), context);
  PostRecord(notifier, std::move(record));
  return S_OK;
}

// Every thread of the browser belongs to one application, so the root of a document's tree
// alone cannot tell its thread: the node just below the root is the thread that runs the
// document, and that node is matched against the application's threads. Only when the tree
// does not name the thread and the application has a single thread is that thread taken.
DWORD CQuoringer::ThreadIdOfNode(IDebugApplicationNode* node) {
  const auto application = Application();
  if (!application || node == nullptr) return 0;
  ComPtr<IDebugApplicationNode> top(node), belowTop;
  // Climbs to the root with belowTop one step behind. For a document under a thread node under the
  // root, top ends as the root and belowTop as the thread node; if the given node is itself the
  // root, belowTop stays null.
  for (ComPtr<IDebugApplicationNode> parent; SUCCEEDED(top->GetParent(parent.ReleaseAndGetAddressOf())) && parent;) {
    belowTop = top;
    top = parent;
  }
  ComPtr<IEnumRemoteDebugApplicationThreads> threads;
  if (FAILED(application->EnumThreads(threads.ReleaseAndGetAddressOf())) || !threads || FAILED(threads->Reset())) {
    return 0;
  }
  std::vector<DWORD> sameRoot;
  ComPtr<IRemoteDebugApplicationThread> thread;
  ULONG fetched = 0;
  while (threads->Next(1, thread.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1) {
    ComPtr<IRemoteDebugApplication> owner;
    ComPtr<IDebugApplicationNode> root;
    DWORD id = 0;
    // A thread that cannot be queried, or whose application has another root, is passed over.
    if (FAILED(thread->GetApplication(owner.ReleaseAndGetAddressOf())) || !owner ||
        FAILED(owner->GetRootNode(root.ReleaseAndGetAddressOf())) || !root ||
        !ombrix::com::IsSameObject(root.Get(), top.Get()) || FAILED(thread->GetSystemThreadId(&id))) {
      continue;
    }
    // An exact match ends the search at once; it needs the node and the thread to be the same COM
    // object.
    if (belowTop && ombrix::com::IsSameObject(belowTop.Get(), thread.Get())) return id;
    sameRoot.push_back(id);
  }
  // Without a match, a single candidate is returned, but two or more are ambiguous and give 0, the
  // same answer as none.
  return sameRoot.size() == 1 ? sameRoot.front() : 0;
}

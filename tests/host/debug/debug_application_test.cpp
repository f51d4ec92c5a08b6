/*
 * Runs scripts on real script threads with a debugger attached to this process's application, and
 * checks what that debugger is told about threads, uncaught errors, syntax errors and requested
 * breaks. A test creates its ScriptThread first, then calls connect(), sets the handler it needs
 * and only then starts the script. The recording debugger calls that handler, resumes the thread
 * after a break and counts the call. The test waits for the count before it reads the locals the
 * handler filled; the mutex around the count makes those writes visible to it.
 */
#include "host/debug/debug_application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "host/debug/machine_debug_manager.h"
#include "host/debug/script_error.h"
#include "host/script/host_com_module.h"
#include "host/script/script_thread.h"

namespace ombrix::host::debug {
namespace {

using namespace std::chrono_literals;
using ombrix::com::ComPtr;

const script::DocumentNames kScript{u"Test script", u"test.js", u"http://test/test.js"};

// Takes over the string: copies it, then frees it, so a BSTR may be passed only once. Null gives
// an empty string. SysStringLen supplies the length, so an embedded null character does not cut
// the copy short.
std::u16string take(BSTR text) {
  std::u16string out = text ? std::u16string(text, SysStringLen(text)) : u"";
  SysFreeString(text);
  return out;
}

// A debugger that records what reaches it and answers breaks as the test says.
class RecordingDebugger : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                          public IApplicationDebugger,
                          public IApplicationDebuggerUI {
 public:
  using Interfaces = ombrix::com::InterfaceList<IApplicationDebugger, IApplicationDebuggerUI>;
  using BreakHandler = std::function<void(IRemoteDebugApplicationThread*, BREAKREASON, IActiveScriptErrorDebug*)>;

  // An empty std::function throws when called, so a test must set the handler for the event it
  // provokes before the script runs.
  BreakHandler onBreak;
  std::function<void(IDebugDocumentContext*)> onSyntaxError;

  HRESULT QueryAlive() override { return S_OK; }
  HRESULT CreateInstanceAtDebugger(REFCLSID, IUnknown*, DWORD, REFIID, IUnknown**) override { return E_NOTIMPL; }
  HRESULT onDebugOutput(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT onHandleBreakPoint(IRemoteDebugApplicationThread* thread, BREAKREASON reason,
                             IActiveScriptErrorDebug* error) override {
    // The handler comes first because the stack can be examined only while the thread is stopped.
    // A failed ASSERT inside it leaves just the handler, so the thread is still resumed and the
    // call still counted.
    onBreak(thread, reason, error);
    ComPtr<IRemoteDebugApplication> application;
    thread->GetApplication(application.ReleaseAndGetAddressOf());
    application->ResumeFromBreakPoint(thread, BREAKRESUMEACTION_CONTINUE,
                                      ERRORRESUMEACTION_AbortCallAndReturnErrorToCaller);
    // Counted last, so a test that has seen the call knows the resume was already requested.
    signal();
    return S_OK;
  }
  HRESULT onClose() override { return S_OK; }
  HRESULT onDebuggerEvent(REFIID, IUnknown*) override { return E_NOTIMPL; }
  HRESULT BringDocumentToTop(IDebugDocumentText*) override { return S_OK; }
  HRESULT BringDocumentContextToTop(IDebugDocumentContext* context) override {
    // A syntax error is reported through this call. No thread is stopped at a break here, so there
    // is nothing to resume.
    onSyntaxError(context);
    signal();
    return S_OK;
  }

  // The count is the total since the debugger was created, not since the last wait, so a call that
  // came before the wait also satisfies it. False means five seconds passed without enough calls.
  bool waitForCalls(int count) {
    std::unique_lock lock(m_mutex);
    return m_ready.wait_for(lock, 5s, [&] { return m_calls >= count; });
  }

 private:
  void signal() {
    {
      std::lock_guard lock(m_mutex);
      ++m_calls;
    }
    m_ready.notify_all();
  }
  std::mutex m_mutex;
  std::condition_variable m_ready;
  // Guarded by m_mutex, since calls may arrive on another thread than the one waiting.
  int m_calls = 0;
};

class DebugApplicationTest : public ::testing::Test {
 protected:
  DebugApplicationTest() {
    ombrix::com::ComObject<RecordingDebugger>::Create(hostComModule(), &debugger);
    EXPECT_EQ(MachineDebugManager::createInstance(nullptr, IID_IMachineDebugManager, manager.ReleaseAndGetVoidAddress()), S_OK);
  }
  ~DebugApplicationTest() override {
    // Runs after the test body's ScriptThread objects are gone but before the members are
    // released, so the debugger still exists while it is being disconnected. The pointer is null
    // in a test that never connected.
    if (application) application->DisconnectDebugger();
  }
  // The first application of the manager, which is this process's once a heap exists.
  void connect() {
    // Needs a live ScriptThread: without one the enumeration is empty and Next returns S_FALSE.
    ComPtr<IEnumRemoteDebugApplications> applications;
    ASSERT_EQ(manager->EnumApplications(applications.ReleaseAndGetAddressOf()), S_OK);
    ULONG fetched = 0;
    ASSERT_EQ(applications->Next(1, application.ReleaseAndGetAddressOf(), &fetched), S_OK);
    ASSERT_EQ(application->ConnectDebugger(debugger.Get()), S_OK);
  }
  ComPtr<ombrix::com::ComObject<RecordingDebugger>> debugger;
  ComPtr<IMachineDebugManager> manager;
  ComPtr<IRemoteDebugApplication> application;
};

TEST_F(DebugApplicationTest, TheProcessApplicationListsItsThreads) {
  ComPtr<IEnumRemoteDebugApplications> none;
  ASSERT_EQ(manager->EnumApplications(none.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRemoteDebugApplication> missing;
  ULONG fetched = 0;
  EXPECT_EQ(none->Next(1, missing.ReleaseAndGetAddressOf(), &fetched), S_FALSE) << "no heap, no application";

  script::ScriptThread first, second;
  connect();
  EXPECT_EQ(application->ConnectDebugger(debugger.Get()), E_FAIL) << "one debugger at a time";
  auto ex = ComPtr<IRemoteDebugApplication>(application).As<IRemoteDebugApplicationEx>();
  ASSERT_TRUE(ex);
  DWORD pid = 0;
  ex->GetHostPid(&pid);
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
  ComPtr<IEnumRemoteDebugApplicationThreads> threads;
  ASSERT_EQ(application->EnumThreads(threads.ReleaseAndGetAddressOf()), S_OK);
  std::vector<DWORD> ids;
  ComPtr<IRemoteDebugApplicationThread> thread;
  while (threads->Next(1, thread.ReleaseAndGetAddressOf(), &fetched) == S_OK) {
    DWORD id = 0;
    thread->GetSystemThreadId(&id);
    ids.push_back(id);
  }
  // Comparing whole vectors checks count and order together: two threads, in the order they were
  // created.
  EXPECT_EQ(ids, (std::vector<DWORD>{first.threadId(), second.threadId()}));
}

TEST_F(DebugApplicationTest, AnUncaughtErrorReachesTheDebuggerWithEveryFrame) {
  script::ScriptThread page;
  connect();
  std::vector<std::pair<std::u16string, ULONG>> frames;
  std::u16string message, url;
  debugger->onBreak = [&](IRemoteDebugApplicationThread* thread, BREAKREASON reason, IActiveScriptErrorDebug* error) {
    EXPECT_EQ(reason, BREAKREASON_ERROR);
    ASSERT_NE(error, nullptr);
    EXCEPINFO info{};
    error->GetExceptionInfo(&info);
    message = take(info.bstrDescription);
    EXPECT_EQ(take(info.bstrSource), kRuntimeErrorSource);
    ComPtr<IEnumDebugStackFrames> frameList;
    ASSERT_EQ(thread->EnumStackFrames(frameList.ReleaseAndGetAddressOf()), S_OK);
    DebugStackFrameDescriptor descriptor;
    ULONG fetched = 0;
    while (frameList->Next(1, &descriptor, &fetched) == S_OK) {
      // Next hands over a reference with the descriptor. Adopt takes that one without adding
      // another, so it is released at the end of each pass.
      ComPtr<IDebugStackFrame> frame = ComPtr<IDebugStackFrame>::Adopt(descriptor.pdsf);
      BSTR text = nullptr;
      frame->GetDescriptionString(TRUE, &text);
      ComPtr<IDebugCodeContext> code;
      ComPtr<IDebugDocumentContext> context;
      ComPtr<IDebugDocument> document;
      ULONG line = 0, column = 0, position = 0, length = 0;
      if (SUCCEEDED(frame->GetCodeContext(code.ReleaseAndGetAddressOf())) &&
          SUCCEEDED(code->GetDocumentContext(context.ReleaseAndGetAddressOf())) &&
          SUCCEEDED(context->GetDocument(document.ReleaseAndGetAddressOf()))) {
        BSTR name = nullptr;
        document->GetName(DOCUMENTNAMETYPE_URL, &name);
        url = take(name);
        auto text = document.As<IDebugDocumentText>();
        text->GetPositionOfContext(context.Get(), &position, &length);
        text->GetLineOfPosition(position, &line, &column);
      }
      frames.emplace_back(take(text), line);
    }
  };
  page.start(kScript, u"function inner() { null.x; }\nfunction outer() {\n  inner();\n}\nouter();");
  ASSERT_TRUE(debugger->waitForCalls(1));
  EXPECT_NE(message.find(u"TypeError"), std::u16string::npos);
  EXPECT_EQ(url, kScript.url);
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0], (std::pair<std::u16string, ULONG>{u"inner", 0}));
  EXPECT_EQ(frames[1], (std::pair<std::u16string, ULONG>{u"outer", 2}));
  EXPECT_EQ(frames[2].second, 4u);
  // The thread must still accept work after the error was aborted.
  const auto after = page.run(kScript, u"'still running'");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->text, u"still running");
}

TEST_F(DebugApplicationTest, ASyntaxErrorNamesItsPlaceAndItsThread) {
  // The unused thread is created first, so reporting simply the first thread of the application
  // would fail the owner check.
  script::ScriptThread other, page;
  connect();
  // Not a line of the two-line script, so the expected 1, the zero-based line of "var b = ;", can
  // only come from the handler.
  ULONG line = 99;
  DWORD owner = 0;
  debugger->onSyntaxError = [&](IDebugDocumentContext* context) {
    ComPtr<IDebugDocument> document;
    ASSERT_EQ(context->GetDocument(document.ReleaseAndGetAddressOf()), S_OK);
    ULONG position = 0, length = 0, column = 0;
    auto text = document.As<IDebugDocumentText>();
    text->GetPositionOfContext(context, &position, &length);
    text->GetLineOfPosition(position, &line, &column);
    ComPtr<IDebugApplicationNode> node, parent;
    document.As<IDebugDocumentHelper32>()->GetDebugApplicationNode(node.ReleaseAndGetAddressOf());
    ASSERT_EQ(node->GetParent(parent.ReleaseAndGetAddressOf()), S_OK);
    auto thread = parent.As<IRemoteDebugApplicationThread>();
    ASSERT_TRUE(thread) << "a document's parent node is the thread that runs it";
    thread->GetSystemThreadId(&owner);
  };
  const auto outcome = page.run(kScript, u"var a = 1;\nvar b = ;");
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->succeeded);
  ASSERT_TRUE(debugger->waitForCalls(1));
  EXPECT_EQ(line, 1u);
  EXPECT_EQ(owner, page.threadId());
}

TEST_F(DebugApplicationTest, ARequestedBreakEvaluatesInTheInnermostFrame) {
  script::ScriptThread page;
  connect();
  std::u16string result, failedParse;
  // Both start with values other than the E_FAIL expected at the end, so an unvisited handler
  // cannot pass.
  HRESULT resultCode = E_PENDING, parse = S_OK;
  debugger->onBreak = [&](IRemoteDebugApplicationThread* thread, BREAKREASON reason, IActiveScriptErrorDebug*) {
    EXPECT_EQ(reason, BREAKREASON_DEBUGGER_HALT);
    ComPtr<IEnumDebugStackFrames> frames;
    ASSERT_EQ(thread->EnumStackFrames(frames.ReleaseAndGetAddressOf()), S_OK);
    DebugStackFrameDescriptor descriptor;
    ULONG fetched = 0;
    ASSERT_EQ(frames->Next(1, &descriptor, &fetched), S_OK);
    auto frame = ComPtr<IDebugStackFrame>::Adopt(descriptor.pdsf);
    auto context = frame.As<IDebugExpressionContext>();
    ASSERT_TRUE(context);
    ComPtr<IDebugExpression> broken;
    parse = context->ParseLanguageText(u"1 +", 10, u"\n", DEBUG_TEXT_ISEXPRESSION | DEBUG_TEXT_RETURNVALUE,
                                       broken.ReleaseAndGetAddressOf());
    // The finite expression must come first: its "42" fills the empty result, which sends the
    // second text, that of the aborted loop, to failedParse. resultCode likewise ends with the
    // loop's code.
    for (const char16_t* text : {u"marker * 2", u"for (;;) {}"}) {
      const bool endless = std::u16string_view(text).starts_with(u"for");
      ComPtr<IDebugExpression> expression;
      ASSERT_EQ(context->ParseLanguageText(text, 10, u"\n", DEBUG_TEXT_ISEXPRESSION | DEBUG_TEXT_RETURNVALUE,
                                           expression.ReleaseAndGetAddressOf()),
                S_OK);
      ASSERT_EQ(expression->Start(nullptr), S_OK);
      if (endless) {
        // Start returns while the expression runs, so the loop gets 50 ms before it is checked and
        // aborted.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(expression->QueryIsComplete(), S_FALSE) << "still running";
        expression->Abort();
      }
      // Completion is polled, also after Abort: at most 1000 tries 10 ms apart, about 10 s.
      for (int i = 0; i < 1000 && expression->QueryIsComplete() != S_OK; ++i) std::this_thread::sleep_for(10ms);
      BSTR text2 = nullptr;
      ASSERT_EQ(expression->GetResultAsString(&resultCode, &text2), S_OK);
      (result.empty() ? result : failedParse) = take(text2);
    }
  };
  ASSERT_TRUE(page.run(kScript, u"var marker = 21;"));
  // Requested after the script that sets marker has finished, so the break falls in the next
  // script.
  ASSERT_EQ(application->CauseBreak(), S_OK);
  page.start(kScript, u"marker;");
  ASSERT_TRUE(debugger->waitForCalls(1));
  EXPECT_EQ(parse, E_FAIL) << "text that does not compile is refused";
  EXPECT_EQ(result, u"42");
  EXPECT_NE(failedParse.find(u"timeout"), std::u16string::npos) << "the endless loop was aborted";
  EXPECT_EQ(resultCode, E_FAIL);
  // The evaluations read marker without changing it, and the thread works on after the aborted
  // loop.
  const auto after = page.run(kScript, u"marker");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->text, u"21");
}

}  // namespace
}  // namespace ombrix::host::debug

/*
 * Checks the debugger object directly on the test's own thread: which applications it attaches to,
 * which error records it delivers and how it answers evaluation requests. Attachment tests use
 * fake applications that count connects, while capture and evaluation tests attach to the
 * process's real script application and run scripts on a browser window's thread. Records and
 * answers come back to that window, where the test waits for them. The connected flag is shared by
 * the whole module, so the fixture resets it around each test.
 */
#include "addon/debugger/quoringer.h"

#include <gtest/gtest.h>

#include "host/debug/debug_application.h"
#include "platform/base/thread.h"
#include "tests/addon/debugger/browser_window_thread.h"
#include "tests/addon/debugger/fake_application.h"

namespace ombrix::test {
namespace {

using ombrix::com::ComPtr;

// A debugger object as the debugger thread holds it; the flag is module-wide, so each test
// starts detached and ends detached.
class Debugger : public ::testing::Test {
 protected:
  // Adopt takes over the reference that Create hands out instead of adding another. The flag is
  // cleared in case earlier code in the same process left it set.
  Debugger() : debugger(ComPtr<CQuoringer>::Adopt(CQuoringer::Create())) { g_bDebuggerConnected = false; }
  // Detach runs while the member still holds the object. The flag is then cleared by hand because
  // a test may end with it set: after onClose it stays true although no application is held.
  ~Debugger() override {
    debugger->Detach();
    g_bDebuggerConnected = false;
  }
  // The application behind the real scripts of this process, needed wherever a test wants true
  // errors, breaks or evaluations in place of the fake's canned answers.
  IRemoteDebugApplication* processApplication() { return host::debug::DebugApplication::instance().pointer(); }
  ComPtr<CQuoringer> debugger;
};

// Both applications would be acceptable on their own, so the existing attachment is what makes the
// second call fail. The zero connects show that the refusal comes before the second application is
// touched.
TEST_F(Debugger, ASecondSessionFailsAndKeepsTheFirst) {
  auto first = FakeApplication::create(GetCurrentProcessId(), u"page");
  auto second = FakeApplication::create(GetCurrentProcessId(), u"page");
  EXPECT_EQ(debugger->StartDebugSession(first.Get()), S_OK);
  EXPECT_TRUE(g_bDebuggerConnected);
  EXPECT_EQ(debugger->StartDebugSession(second.Get()), E_FAIL);
  EXPECT_EQ(debugger->Application().Get(), static_cast<IRemoteDebugApplication*>(first.Get()));
  EXPECT_EQ(second->connects, 0);
}

// The name that counts is that of the root's first child, which the fake takes as its second
// argument. The refusal is S_FALSE, which SUCCEEDED accepts as success, so a caller must compare
// with S_OK to know that it is attached.
TEST_F(Debugger, TheExcludedApplicationIsRefused) {
  auto excluded = FakeApplication::create(GetCurrentProcessId(), u"StumbleUpon Code");
  EXPECT_EQ(debugger->StartDebugSession(excluded.Get()), S_FALSE);
  EXPECT_FALSE(debugger->Application());
  EXPECT_FALSE(g_bDebuggerConnected);
  EXPECT_EQ(excluded->connects, 0);
  auto similar = FakeApplication::create(GetCurrentProcessId(), u"stumbleupon code");
  EXPECT_EQ(debugger->StartDebugSession(similar.Get()), S_OK) << "the comparison is case-sensitive";
}

TEST_F(Debugger, AddAndRemoveEventsActPerProcessAndApplication) {
  // The id needs only to differ from this process's own; no process has to run under it.
  auto foreign = FakeApplication::create(GetCurrentProcessId() + 1, u"page");
  auto local = FakeApplication::create(GetCurrentProcessId(), u"page");
  auto other = FakeApplication::create(GetCurrentProcessId(), u"page");
  debugger->onAddApplication(foreign.Get(), 1);
  EXPECT_FALSE(debugger->Application()) << "another process's application is left alone";
  debugger->onAddApplication(local.Get(), 2);
  EXPECT_EQ(debugger->Application().Get(), static_cast<IRemoteDebugApplication*>(local.Get()));
  debugger->onAddApplication(other.Get(), 3);
  EXPECT_EQ(other->connects, 0) << "nothing happens while attached";
  debugger->onRemoveApplication(other.Get(), 3);
  EXPECT_TRUE(g_bDebuggerConnected) << "removing another application leaves the attachment";
  debugger->onRemoveApplication(local.Get(), 2);
  EXPECT_FALSE(g_bDebuggerConnected);
  EXPECT_FALSE(debugger->Application());
  // Exactly one disconnect: removing the other application caused none here, and removing the
  // attached one caused one.
  EXPECT_EQ(local->disconnects, 1);
}

TEST_F(Debugger, AfterCloseNoApplicationAttaches) {
  auto first = FakeApplication::create(GetCurrentProcessId(), u"page");
  ASSERT_EQ(debugger->StartDebugSession(first.Get()), S_OK);
  // After this call the flag and Application() disagree: the flag stays true while the application
  // is gone. Code that needs the application must therefore ask for it and not rely on the flag.
  debugger->onClose();
  EXPECT_TRUE(g_bDebuggerConnected) << "the flag still reports a connection";
  EXPECT_FALSE(debugger->Application());
  auto later = FakeApplication::create(GetCurrentProcessId(), u"page");
  debugger->onAddApplication(later.Get(), 2);
  EXPECT_EQ(later->connects, 0);
}

// --- Error capture, through real scripts ---

TEST_F(Debugger, AnErrorThreeCallsDeepGivesOneRecordPerFrame) {
  BrowserWindowThread window;
  ASSERT_EQ(debugger->StartDebugSession(processApplication()), S_OK);
  window.run(u"function third() {\n  undefinedCall();\n}\nfunction second() { third(); }\nfunction first() {\n  second();\n}\nfirst();");
  auto entries = window.entries(1);
  ASSERT_EQ(entries.size(), 1u);
  std::vector<const CJSErrorInfo*> chain;
  // One posted entry stands for the whole stack, innermost frame first, linked through m_pNext.
  // The raw pointers gathered here stay valid only as long as entries owns the head.
  for (const CJSErrorInfo* record = entries[0].get(); record; record = record->m_pNext.get()) chain.push_back(record);
  // The global code is the fourth frame, read as chain[3] below, so a shorter chain has to stop
  // the test here. A longer one is accepted.
  ASSERT_GE(chain.size(), 4u);
  const struct {
    const char16_t* text;
    INT line;
  } expected[] = {{u"third", 1}, {u"second", 3}, {u"first", 5}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(chain[i]->m_strText, expected[i].text);
    EXPECT_EQ(chain[i]->m_nLine, expected[i].line);
    EXPECT_EQ(chain[i]->m_strUrl, BrowserWindowThread::kPage.url);
    EXPECT_EQ(chain[i]->m_strFileName, BrowserWindowThread::kPage.fileName);
    EXPECT_EQ(chain[i]->m_nKind, KindRuntimeError);
    EXPECT_FALSE(chain[i]->m_strSourceText.empty());
  }
  EXPECT_EQ(chain[3]->m_nLine, 7);
  EXPECT_NE(chain[0]->m_strDescription.find(u"ReferenceError"), std::u16string::npos);
  EXPECT_FALSE(chain[0]->m_strErrorSource.empty());
  // What went wrong is told once, on the innermost frame. The callers' records give just their
  // places, with both error texts empty.
  for (std::size_t i = 1; i < chain.size(); ++i) {
    EXPECT_TRUE(chain[i]->m_strDescription.empty());
    EXPECT_TRUE(chain[i]->m_strErrorSource.empty());
  }
}

TEST_F(Debugger, AnErrorWithoutANotifierLeavesNoRecordAndThePageGoesOn) {
  BrowserWindowThread window(false);
  ASSERT_EQ(debugger->StartDebugSession(processApplication()), S_OK);
  // The error strikes after the first assignment and before the last. The declaration of after is
  // hoisted, so the name exists but holds undefined, and the next script joins "number" and
  // "undefined".
  const auto failed = window.run(u"var before = 1; null.x; var after = 1;");
  ASSERT_TRUE(failed) << "the stopped thread was resumed";
  EXPECT_FALSE(failed->succeeded);
  const auto next = window.run(u"typeof before + typeof after");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, u"numberundefined");
  EXPECT_TRUE(window.entries(0).empty());
}

TEST_F(Debugger, ASyntaxErrorGivesOneRecordInTheWindowThatRanIt) {
  // Two windows on two threads, with the one that stays idle created first, so a record sent to
  // the first notifier found would be noticed.
  BrowserWindowThread other, window;
  ASSERT_EQ(debugger->StartDebugSession(processApplication()), S_OK);
  const std::u16string text = u"var fine = 1;\nvar broken = ;\n";
  window.run(text);
  auto entries = window.entries(1);
  ASSERT_EQ(entries.size(), 1u);
  const auto& record = *entries[0];
  EXPECT_EQ(record.m_nKind, KindSyntaxError);
  EXPECT_EQ(record.m_strDescription, u"Syntax error");
  EXPECT_TRUE(record.m_strText.empty());
  EXPECT_EQ(record.m_strTitle, BrowserWindowThread::kPage.title);
  EXPECT_EQ(record.m_strUrl, BrowserWindowThread::kPage.url);
  EXPECT_EQ(record.m_nLine, 1);
  // In this text 14 is both the offset at which the second line starts, after 13 characters and a
  // newline, and the column of the stray semicolon counted from 1. Keep that in mind when changing
  // the script.
  EXPECT_EQ(record.m_nPosition, 14);
  EXPECT_EQ(record.m_strSourceText, text);
  EXPECT_FALSE(record.m_pNext);
  EXPECT_TRUE(other.entries(0).empty()) << "the other window's notifier gets nothing";
}

TEST_F(Debugger, BreakStatementsResumeWithoutARecord) {
  BrowserWindowThread window;
  ASSERT_EQ(debugger->StartDebugSession(processApplication()), S_OK);
  // The script's value can be 2 only if execution went on past the debugger statement, so the
  // outcome itself proves the resume.
  const auto outcome = window.run(u"var x = 1; debugger; x + 1");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->text, u"2");
  EXPECT_TRUE(window.entries(0).empty());
}

// --- Evaluation ---

TEST_F(Debugger, EvaluationAnswersOnceWithTheOutcome) {
  BrowserWindowThread window;
  ASSERT_EQ(debugger->StartDebugSession(processApplication()), S_OK);
  // Leaves a global behind for the expressions to read: 41 + 1 gives the 42 of the first case.
  window.run(u"var answer = 41;");
  const struct {
    const char16_t* expression;
    INT status;
    const char16_t* result;
  } cases[] = {
      {u"answer + 1", EvalDone, u"42"},
      {u"answer +", EvalFailed, u""},
      {u"(function () { throw new Error('boom'); })()", EvalDone, u"Error: boom"},
  };
  // An expression that does not parse counts as failed and has an empty result. One that throws
  // was still evaluated, so it is done, with the error's text as its result. Waiting for each
  // answer before the next request keeps the cases from meeting the busy status.
  for (const auto& c : cases) {
    debugger->StartEvaluation(window.request(c.expression));
    auto answers = window.answers(1);
    ASSERT_EQ(answers.size(), 1u) << std::u16string_view(c.expression).size();
    EXPECT_EQ(answers[0]->m_nStatus, c.status);
    EXPECT_EQ(answers[0]->m_strResult, c.result);
    EXPECT_EQ(answers[0]->m_pThread, nullptr);
  }
  // One marker run for each of the three requests, including the one that failed to parse.
  EXPECT_EQ(window.markerRuns(), 3);
  EXPECT_TRUE(window.answers(0, std::chrono::milliseconds(200)).empty()) << "exactly one answer each";
}

TEST_F(Debugger, AnEndlessEvaluationTimesOutAndThePageRunsOn) {
  BrowserWindowThread window;
  ASSERT_EQ(debugger->StartDebugSession(processApplication()), S_OK);
  debugger->StartEvaluation(window.request(u"for (;;) {}"));
  auto answers = window.answers(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]->m_nStatus, EvalTimedOut);
  // The page's thread can run another script only if the endless loop was really broken off, not
  // merely reported as timed out.
  const auto after = window.run(u"'alive'");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->text, u"alive");
}

TEST_F(Debugger, ASecondRequestWhileTheFirstWaitsIsBusy) {
  BrowserWindowThread window;
  // The window will not run the marker script by itself, so the first evaluation stays pending
  // until the test runs a script there. It has to be set before the first request.
  window.runMarker = false;
  ASSERT_EQ(debugger->StartDebugSession(processApplication()), S_OK);
  window.run(u"var n = 1;");
  debugger->StartEvaluation(window.request(u"n + 1"));
  debugger->StartEvaluation(window.request(u"n + 2"));
  // The second request is answered first, since it is turned away while the other still waits. The
  // expression in the answer tells which of the two it was.
  auto busy = window.answers(1);
  ASSERT_EQ(busy.size(), 1u);
  EXPECT_EQ(busy[0]->m_nStatus, EvalBusy);
  EXPECT_EQ(busy[0]->m_strExpression, u"n + 2");
  // Running a script on the thread gives the pending request its break. The result 2 is n + 1, so
  // it belongs to the first request; the refused one would have given 3.
  window.run(u"void 'marker';");
  auto first = window.answers(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->m_nStatus, EvalDone);
  EXPECT_EQ(first[0]->m_strResult, u"2");
}

TEST_F(Debugger, ABreakThatNeverComesIsAnsweredOnce) {
  BrowserWindowThread window;
  window.runMarker = false;
  ASSERT_EQ(debugger->StartDebugSession(processApplication()), S_OK);
  window.run(u"var n = 1;");
  debugger->StartEvaluation(window.request(u"n"));
  // No script runs here, so this wait lasts until the debugger gives up on the break by itself.
  auto answers = window.answers(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]->m_nStatus, EvalFailed);
  debugger->StartEvaluation(window.request(u"n"));
  // Silence is the good result: a request refused as busy would have been answered at once,
  // whereas this one was accepted and waits for its break.
  EXPECT_EQ(window.answers(1, std::chrono::seconds(1)).size(), 0u) << "the thread's entry is free again";
  window.run(u"void 'late marker';");
  auto later = window.answers(1);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0]->m_nStatus, EvalDone);
}

TEST_F(Debugger, RequestsThatCannotStartAreAnsweredAtOnce) {
  BrowserWindowThread window;
  debugger->StartEvaluation(window.request(u"1"));
  auto detached = window.answers(1);
  ASSERT_EQ(detached.size(), 1u);
  EXPECT_EQ(detached[0]->m_nStatus, EvalNotAttached);
  auto local = FakeApplication::create(GetCurrentProcessId(), u"page");
  ASSERT_EQ(debugger->StartDebugSession(local.Get()), S_OK);
  // Now a session exists, but the fake application lists no threads, so the window's thread cannot
  // be found in it.
  debugger->StartEvaluation(window.request(u"1"));
  auto unknown = window.answers(1);
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0]->m_nStatus, EvalThreadNotFound);
}

}  // namespace
}  // namespace ombrix::test

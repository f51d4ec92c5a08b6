/*
 * Runs small scripts in windows of one heap and checks their results and the errors reported. The
 * fixture's reporter collects reports in a vector, so a test can tell an error that was reported
 * from one the script handled itself. Several tests run a further script after a failure to show
 * that the window still works.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host/script/script_heap.h"
#include "host/script/script_window.h"

namespace ombrix::host::script {
namespace {

class ScriptEngine : public ::testing::Test {
 protected:
  ScriptEngine() {
    heap.setErrorReporter([this](const ScriptErrorReport& report) { reports.push_back(report); });
  }
  const DocumentNames page{u"Page", u"page.html", u"http://test/page.html"};
  ScriptHeap heap;
  std::vector<ScriptErrorReport> reports;
};

TEST_F(ScriptEngine, RunsDocumentsAndEvaluatesWithCompletionValues) {
  auto window = heap.createWindow();
  EXPECT_TRUE(window->runDocument(page, u"var counter = 40;").succeeded);
  const auto outcome = window->evaluate(page, u"counter + 2");
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.text, u"42");
  // Length counts UTF-16 units: one each for the first two characters and two for the surrogate
  // pair, which makes 4.
  EXPECT_EQ(window->evaluate(page, u"'\u00e9\u4e2d\U0001F600'.length").text, u"4");
  EXPECT_EQ(window->evaluate(page, u"'\u00e9\u4e2d\U0001F600'").text, u"\u00e9\u4e2d\U0001F600");
  EXPECT_TRUE(reports.empty());
}

TEST_F(ScriptEngine, WindowsHaveTheirOwnGlobals) {
  auto first = heap.createWindow();
  auto second = heap.createWindow();
  first->runDocument(page, u"var shared = 'first';");
  // typeof gives "undefined" for a name that does not exist, where reading it directly would
  // throw.
  EXPECT_EQ(second->evaluate(page, u"typeof shared").text, u"undefined");
  EXPECT_EQ(first->evaluate(page, u"shared").text, u"first");
}

TEST_F(ScriptEngine, SyntaxErrorIsReportedWithDocumentAndLine) {
  auto window = heap.createWindow();
  const auto outcome = window->runDocument(page, u"var a = 1;\nvar b = ;\n");
  EXPECT_FALSE(outcome.succeeded);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].syntaxError);
  EXPECT_EQ(reports[0].url, page.url);
  EXPECT_EQ(reports[0].line, 2);
  EXPECT_NE(reports[0].message.find(u"SyntaxError"), std::u16string::npos);
  EXPECT_FALSE(reports[0].givenToDebugger);
}

TEST_F(ScriptEngine, UncaughtErrorEndsOnlyItsDocument) {
  auto window = heap.createWindow();
  const auto outcome = window->runDocument(page, u"var before = 1;\nundefinedFunction();\nvar after = 1;");
  EXPECT_FALSE(outcome.succeeded);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].syntaxError);
  EXPECT_EQ(reports[0].line, 2);
  EXPECT_EQ(reports[0].url, page.url);
  EXPECT_NE(reports[0].message.find(u"ReferenceError"), std::u16string::npos);
  // The first assignment ran before the error and its value stays; the one after the failing call
  // was never reached, so its variable is still undefined.
  EXPECT_EQ(window->evaluate(page, u"typeof before + ' ' + typeof after").text, u"number undefined");
  EXPECT_TRUE(window->runDocument(page, u"var later = 2;").succeeded);
}

TEST_F(ScriptEngine, CaughtErrorsAreNotReported) {
  auto window = heap.createWindow();
  // The value of the evaluation is that of the last statement run, here the one in the catch
  // block.
  EXPECT_EQ(window->evaluate(page, u"try { null.x } catch (e) { 'caught' }").text, u"caught");
  EXPECT_TRUE(reports.empty());
}

TEST_F(ScriptEngine, InterruptStopsARunawayScriptFromAnotherThread) {
  auto window = heap.createWindow();
  std::thread stopper([&] {
    // The pause gives the endless loop time to start, so that the interrupt meets a running
    // script.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    heap.interrupt();
  });
  const auto outcome = window->runDocument(page, u"for (;;) {}");
  stopper.join();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_NE(outcome.text.find(u"timeout"), std::u16string::npos);
  // The interrupt ends one run only; it must not linger and stop the next script.
  EXPECT_TRUE(window->evaluate(page, u"1").succeeded);
}

TEST_F(ScriptEngine, DocumentsOfOneAddressGetDistinctEngineNames) {
  auto window = heap.createWindow();
  window->runDocument(page, u"function f() { return 1; }");
  window->runDocument(page, u"\n\nnull.boom;");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].url, page.url);
  EXPECT_EQ(reports[0].line, 3);
}

}  // namespace
}  // namespace ombrix::host::script

/*
 * Checks the error record that is also a list node: what its two constructors set, that Clone
 * copies a whole chain into separate nodes, and that freeing a long chain does not use stack for
 * each node. MakeChain builds the chains, in which a node owns the next through m_pNext.
 */
#include "addon/console/js_error_info.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CJSErrorInfo> MakeChain(int frames) {
  auto head = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindRuntimeError});
  CJSErrorInfo* tail = head.get();
  for (int i = 1; i < frames; ++i) {
    tail->m_pNext = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindRuntimeError});
    tail = tail->m_pNext.get();
    tail->m_nLine = i;
    tail->m_strText = u"frame" + std::u16string(1, char16_t(u'0' + i % 10));
  }
  return head;
}

TEST(JSErrorInfo, ConstructorsSetKindAndLevelOnly) {
  CJSErrorInfo entry(CJSErrorInfo::ConsoleEntry{LevelWarn});
  EXPECT_EQ(entry.m_nKind, KindConsole);
  EXPECT_EQ(entry.m_nLevel, LevelWarn);
  EXPECT_FALSE(entry.m_bShown);
  EXPECT_EQ(entry.m_pNext, nullptr);
  EXPECT_TRUE(entry.m_strText.empty());

  CJSErrorInfo error(CJSErrorInfo::ErrorFrame{KindSyntaxError});
  EXPECT_EQ(error.m_nKind, KindSyntaxError);
  EXPECT_EQ(error.m_nLevel, 0);
  EXPECT_EQ(error.m_nLine, 0);
}

TEST(JSErrorInfo, CloneCopiesEveryFieldOfTheWholeChain) {
  auto head = MakeChain(3);
  head->m_strSourceText = u"src";
  head->m_strDescription = u"boom";
  head->m_strErrorSource = u"Error";
  head->m_strTitle = u"t";
  head->m_strFileName = u"f.js";
  head->m_strUrl = u"http://x/f.js";
  head->m_nPosition = 10;
  head->m_nColumn = 4;
  head->m_nLength = 2;
  head->m_bShown = true;

  auto copy = head->Clone();
  EXPECT_EQ(copy->m_strSourceText, u"src");
  EXPECT_EQ(copy->m_strDescription, u"boom");
  EXPECT_EQ(copy->m_strErrorSource, u"Error");
  EXPECT_EQ(copy->m_strTitle, u"t");
  EXPECT_EQ(copy->m_strFileName, u"f.js");
  EXPECT_EQ(copy->m_strUrl, u"http://x/f.js");
  EXPECT_EQ(copy->m_nPosition, 10);
  EXPECT_EQ(copy->m_nColumn, 4);
  EXPECT_EQ(copy->m_nLength, 2);
  EXPECT_TRUE(copy->m_bShown);
  const CJSErrorInfo* a = head.get();
  const CJSErrorInfo* b = copy.get();
  for (; a && b; a = a->m_pNext.get(), b = b->m_pNext.get()) {
    EXPECT_NE(a, b);
    EXPECT_EQ(a->m_nKind, b->m_nKind);
    EXPECT_EQ(a->m_nLine, b->m_nLine);
    EXPECT_EQ(a->m_strText, b->m_strText);
  }
  // The loop stops at the shorter chain, so both pointers are null only if the copy has as many
  // nodes as the source.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

TEST(JSErrorInfo, CloneOfAConsoleEntryKeepsItsLevel) {
  CJSErrorInfo entry(CJSErrorInfo::ConsoleEntry{LevelCount});
  entry.m_strText = u"x: 2";
  auto copy = entry.Clone();
  EXPECT_EQ(copy->m_nKind, KindConsole);
  EXPECT_EQ(copy->m_nLevel, LevelCount);
  EXPECT_EQ(copy->m_strText, u"x: 2");
}

TEST(JSErrorInfo, AVeryDeepChainIsFreedWithoutRecursion) {
  // A recursive destructor would exhaust the stack here.
  auto head = MakeChain(200000);
  // A node owns the next, so plain member destruction would nest 200000 deep; getting past this
  // line is the whole check.
  head.reset();
  SUCCEED();
}

}  // namespace

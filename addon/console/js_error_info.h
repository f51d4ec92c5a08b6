// One console entry (kind 2, with a level) or one frame of a captured script error (kinds 0
// and 1), the head frame first and the outer frames chained through m_pNext.
#pragma once

#include <memory>
#include <string>

#include "platform/base/types.h"

enum ConsoleLevel : int {
  LevelLog = 1,
  LevelDebug = 2,
  LevelInfo = 3,
  LevelWarn = 4,
  LevelError = 5,
  LevelAssert = 6,
  LevelTimer = 7,
  LevelCount = 8,
  LevelXml = 9,
};

enum EntryKind : int {
  KindSyntaxError = 0,
  KindRuntimeError = 1,
  KindConsole = 2,
};

class CJSErrorInfo {
 public:
  struct ConsoleEntry {
    int level;
  };
  struct ErrorFrame {
    int kind;
  };

  explicit CJSErrorInfo(ConsoleEntry entry);
  explicit CJSErrorInfo(ErrorFrame frame);
  ~CJSErrorInfo();
  CJSErrorInfo(const CJSErrorInfo&) = delete;
  CJSErrorInfo& operator=(const CJSErrorInfo&) = delete;

  // A copy of this record and of every record chained behind it.
  std::unique_ptr<CJSErrorInfo> Clone() const;

  std::u16string m_strSourceText;
  std::u16string m_strDescription;
  std::u16string m_strErrorSource;
  std::u16string m_strText;
  std::u16string m_strTitle;
  std::u16string m_strFileName;
  std::u16string m_strUrl;
  INT m_nPosition = 0;
  INT m_nLine = 0;
  INT m_nColumn = 0;
  INT m_nLength = 0;
  INT m_nKind = KindConsole;
  INT m_nLevel = 0;
  bool m_bShown = false;
  std::unique_ptr<CJSErrorInfo> m_pNext;
};

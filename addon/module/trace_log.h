// The trace log: one numbered line per milestone, "pid(tid) : STEP nnn" and CRLF, appended
// to a file that several threads and browser processes share. Each line is one write, so
// lines never interleave, and it reaches the system at once (a crash of the process keeps it).
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/types.h"

class CTraceLogFile {
 public:
  CTraceLogFile() = default;
  ~CTraceLogFile();
  CTraceLogFile(const CTraceLogFile&) = delete;
  CTraceLogFile& operator=(const CTraceLogFile&) = delete;

  // Opens for appending (created when missing, never truncated, shared with every opener).
  // The path is kept even when the open fails.
  bool Open(std::u16string_view path);
  void Close();
  bool IsOpen() const;
  void WriteLine(std::string_view text);
  const std::u16string& GetFilePath() const { return m_strPath; }

 private:
  mutable std::mutex m_lock;
  HANDLE m_hFile = nullptr;
  std::u16string m_strPath;
};

extern CTraceLogFile g_logFile;
extern bool g_bLogFileOpen;

// Writes one trace line with the process and thread prefix.
void TraceStep(std::string_view text);

// The text of a step code with a result: "STEP 302 : %x" and E_FAIL give "STEP 302 : 80004005".
std::string FormatStep(std::string_view format, HRESULT result);

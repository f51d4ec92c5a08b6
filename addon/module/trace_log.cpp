#include "addon/module/trace_log.h"

#include <cstdio>

#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/thread.h"

CTraceLogFile g_logFile;
bool g_bLogFileOpen = false;

CTraceLogFile::~CTraceLogFile() { Close(); }

bool CTraceLogFile::Open(std::u16string_view path) {
  std::lock_guard lock(m_lock);
  m_strPath.assign(path);
  HANDLE file = CreateFileW(m_strPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (m_hFile) CloseHandle(m_hFile);
  m_hFile = file;
  return true;
}

void CTraceLogFile::Close() {
  std::lock_guard lock(m_lock);
  if (m_hFile) CloseHandle(m_hFile);
  m_hFile = nullptr;
}

bool CTraceLogFile::IsOpen() const {
  std::lock_guard lock(m_lock);
  return m_hFile != nullptr;
}

void CTraceLogFile::WriteLine(std::string_view text) {
  std::lock_guard lock(m_lock);
  if (!m_hFile) return;
  DWORD written = 0;
  // Write errors are not the caller's concern. The line is the system's once written, so a
  // crash of the browser still leaves it in the file; no sync to the disk, which cost every
  // step of a start-up a disk write.
  WriteFile(m_hFile, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void TraceStep(std::string_view text) {
  char prefix[32];
  const int length = std::snprintf(prefix, sizeof prefix, "%d(%d) : ", static_cast<int>(GetCurrentProcessId()),
                                   static_cast<int>(GetCurrentThreadId()));
  std::string line(prefix, static_cast<size_t>(length));
  line.append(text);
  line.append("\r\n");
  g_logFile.WriteLine(line);
}

std::string FormatStep(std::string_view format, HRESULT result) {
  const size_t marker = format.find("%x");
  if (marker == std::string_view::npos) return std::string(format);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(result));
  std::string text(format.substr(0, marker));
  text.append(hex);
  text.append(format.substr(marker + 2));
  return text;
}

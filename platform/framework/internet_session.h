// The framework's internet classes over the WinInet calls: CInternetSession opens a session
// (by default the application's name as its agent, the access type's proxy) and its addresses; CInternetFile
// reads an opened address. Every failed call throws a CInternetException allocated with new,
// which the catcher ends with Delete().
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/inet/wininet.h"

class CInternetException {
 public:
  CInternetException(DWORD_PTR context, DWORD error) : m_dwContext(context), m_dwError(error) {}
  void Delete() { delete this; }

  DWORD_PTR m_dwContext;
  DWORD m_dwError;  // the ERROR_INTERNET_* or system code of the failed call

 private:
  ~CInternetException() = default;
};

[[noreturn]] void AfxThrowInternetException(DWORD_PTR context, DWORD error = 0);

class CInternetFile {
 public:
  CInternetFile(HINTERNET file, DWORD_PTR context) : m_hFile(file), m_dwContext(context) {}
  virtual ~CInternetFile();
  CInternetFile(const CInternetFile&) = delete;
  CInternetFile& operator=(const CInternetFile&) = delete;

  // Up to count bytes into buffer; the number read.
  UINT Read(void* buffer, UINT count);
  void Close();

  HINTERNET m_hFile;
  DWORD_PTR m_dwContext;
};

// What OpenURL answers for file:, http: and https: addresses alike.
using CStdioFile = CInternetFile;

class CInternetSession {
 public:
  // A null agent is the application's name; the session is opened at once (and throws on
  // failure).
  explicit CInternetSession(LPCWSTR agent = nullptr, DWORD_PTR context = 1, DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG,
                            LPCWSTR proxy = nullptr, LPCWSTR proxyBypass = nullptr, DWORD flags = 0);
  virtual ~CInternetSession();
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;

  // The caller owns the file (close and delete it).
  CStdioFile* OpenURL(LPCWSTR url, DWORD_PTR context = 1, DWORD flags = 0, LPCWSTR headers = nullptr,
                      DWORD headersLength = 0);
  BOOL SetOption(DWORD option, DWORD value);
  void Close();
  operator HINTERNET() const { return m_hSession; }

 private:
  HINTERNET m_hSession = nullptr;
  DWORD_PTR m_dwContext;
};

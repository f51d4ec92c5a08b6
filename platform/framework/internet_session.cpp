/*
 * Wraps WinInet handles in objects that close them on destruction and turns failed opens and reads
 * into thrown exceptions. A session is opened by its constructor, and OpenURL then creates the
 * files read from it.
 */
#include "platform/framework/internet_session.h"

#include "platform/base/last_error.h"
#include "platform/framework/win_app.h"

void AfxThrowInternetException(DWORD_PTR context, DWORD error) {
  // With error 0 the code comes from GetLastError, so call this directly after the failed call,
  // before anything can overwrite it.
  throw new CInternetException(context, error ? error : GetLastError());
}

CInternetFile::~CInternetFile() { Close(); }

UINT CInternetFile::Read(void* buffer, UINT count) {
  DWORD read = 0;
  if (!InternetReadFile(m_hFile, buffer, count, &read)) AfxThrowInternetException(m_dwContext);
  // A successful read of 0 bytes marks the end of the data.
  return read;
}

void CInternetFile::Close() {
  if (m_hFile) InternetCloseHandle(m_hFile);
  // Clearing the handle lets the destructor follow an explicit Close without closing it twice.
  m_hFile = nullptr;
}

CInternetSession::CInternetSession(LPCWSTR agent, DWORD_PTR context, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass,
                                   DWORD flags)
    : m_dwContext(context) {
  const CWinApp* app = AfxGetApp();
  if (!agent) agent = app ? app->m_pszAppName : u"";
  m_hSession = InternetOpenW(agent, accessType, proxy, proxyBypass, flags);
  // The destructor does not run after this throw, but there is no handle to close either.
  if (!m_hSession) AfxThrowInternetException(context);
}

CInternetSession::~CInternetSession() { Close(); }

CStdioFile* CInternetSession::OpenURL(LPCWSTR url, DWORD_PTR context, DWORD flags, LPCWSTR headers, DWORD headersLength) {
  HINTERNET file = InternetOpenUrlW(m_hSession, url, headers, headersLength, flags, context);
  if (!file) AfxThrowInternetException(context);
  return new CInternetFile(file, context);
}

BOOL CInternetSession::SetOption(DWORD option, DWORD value) {
  // The value is passed as a DWORD with its size, so this suits only options that take a DWORD.
  return InternetSetOptionW(m_hSession, option, &value, sizeof(value));
}

void CInternetSession::Close() {
  if (m_hSession) InternetCloseHandle(m_hSession);
  m_hSession = nullptr;
}

// Internet access with the WinInet names and values: a session and URL handles whose whole
// body is fetched at open time (bounded by the session's connect and total time-outs), the
// combination of relative addresses, and read access to the URL cache that the browser fills.
// Every failure returns FALSE or a null handle and sets the thread's last error.
#pragma once

#include "platform/base/types.h"
#include "platform/base/winerror.h"

using INTERNET_PORT = WORD;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_DONT_CACHE = INTERNET_FLAG_NO_CACHE_WRITE;
constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;
constexpr DWORD INTERNET_FLAG_TRANSFER_ASCII = 0x00000001;
constexpr DWORD INTERNET_FLAG_TRANSFER_BINARY = 0x00000002;

// Time-outs are in milliseconds; a session's settings apply to the URL handles it opens.
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

constexpr DWORD ICU_ESCAPE = 0x80000000;
constexpr DWORD ICU_NO_ENCODE = 0x20000000;
constexpr DWORD ICU_DECODE = 0x10000000;
constexpr DWORD ICU_NO_META = 0x08000000;
constexpr DWORD ICU_ENCODE_SPACES_ONLY = 0x04000000;
constexpr DWORD ICU_BROWSER_MODE = 0x02000000;

constexpr int INTERNET_MAX_URL_LENGTH = 2084;

constexpr LONG ERROR_INTERNET_OUT_OF_HANDLES = 12001;
constexpr LONG ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr LONG ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr LONG ERROR_INTERNET_PROTOCOL_NOT_FOUND = 12008;
constexpr LONG ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr LONG ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
constexpr LONG ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr LONG ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr LONG ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr LONG ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr LONG ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;

// The session's time-outs start from the user's Internet Settings (session_defaults.h); with
// INTERNET_OPEN_TYPE_PRECONFIG the proxy is the environment's.
HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
// Fetches the whole body before returning (file: and http: addresses); the body is stored in
// the URL cache unless INTERNET_FLAG_NO_CACHE_WRITE is given. An HTTP error status is not a
// failure: its body is read like any other, and HttpQueryInfoW reports the status.
HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);
BOOL InternetCloseHandle(HINTERNET handle);
// On a session: the time-outs above, given as a DWORD.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength);
// HTTP_QUERY_STATUS_CODE (with HTTP_QUERY_FLAG_NUMBER: a DWORD, else text) and
// HTTP_QUERY_CONTENT_TYPE (text) of an opened URL; lengths are in bytes.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);

// Resolves relative against base. length holds the buffer size in characters; on success it
// receives the result's length without the terminating NUL, and when the buffer is too small
// (ERROR_INSUFFICIENT_BUFFER) the size needed including it. Without ICU_NO_ENCODE, spaces and
// characters outside printable ASCII are %-escaped; ICU_DECODE turns %XX escapes back.
BOOL InternetCombineUrlW(LPCWSTR base, LPCWSTR relative, LPWSTR buffer, LPDWORD length, DWORD flags);

constexpr DWORD NORMAL_CACHE_ENTRY = 0x00000001;

struct INTERNET_CACHE_ENTRY_INFOW {
  DWORD dwStructSize;
  LPWSTR lpszSourceUrlName;
  LPWSTR lpszLocalFileName;
  DWORD CacheEntryType;
  DWORD dwUseCount;
  DWORD dwHitRate;
  DWORD dwSizeLow;
  DWORD dwSizeHigh;
  FILETIME LastModifiedTime;
  FILETIME ExpireTime;
  FILETIME LastAccessTime;
  FILETIME LastSyncTime;
  LPWSTR lpHeaderInfo;
  DWORD dwHeaderInfoSize;
  LPWSTR lpszFileExtension;
  union {
    DWORD dwReserved;
    DWORD dwExemptDelta;
  };
};
using LPINTERNET_CACHE_ENTRY_INFOW = INTERNET_CACHE_ENTRY_INFOW*;

// The entry of an absolute address as it was when the stream was opened. With no or a short
// info buffer: null, ERROR_INSUFFICIENT_BUFFER and *infoSize = the bytes needed (the structure
// and the source address after it); not cached: null and ERROR_FILE_NOT_FOUND.
HANDLE RetrieveUrlCacheEntryStreamW(LPCWSTR url, LPINTERNET_CACHE_ENTRY_INFOW info, LPDWORD infoSize,
                                    BOOL randomRead, DWORD reserved);
// Copies up to *length bytes from offset location; *length receives the number copied.
BOOL ReadUrlCacheEntryStream(HANDLE stream, DWORD location, LPVOID buffer, LPDWORD length, DWORD reserved);
BOOL UnlockUrlCacheEntryStream(HANDLE stream, DWORD reserved);

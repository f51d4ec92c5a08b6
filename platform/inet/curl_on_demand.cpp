// The platform's calls into libcurl, each bound on its first use: the library and the
// security, directory and compression libraries it brings are mapped only by a process that
// makes a transfer, not by every program that links the platform (a file: page is read
// without it). A call the platform starts making is added here as one more stub.
// The stubs take the options' arguments as libcurl itself does, without the checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void* Library() {
  static void* const library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  return library;
}

// libcurl's own function of the stub's name and type; the platform cannot go on without it.
template <auto Stub>
decltype(Stub) Real(const char* name) {
  static const auto real = reinterpret_cast<decltype(Stub)>(Library() ? dlsym(Library(), name) : nullptr);
  if (!real) {
    std::fprintf(stderr, "ombrix: libcurl's %s is missing: %s\n", name, dlerror());
    std::abort();
  }
  return real;
}

}  // namespace

#define OMBRIX_CURL(name) Real<&name>(#name)

extern "C" {

CURLcode curl_global_init(long flags) { return OMBRIX_CURL(curl_global_init)(flags); }
CURL* curl_easy_init(void) { return OMBRIX_CURL(curl_easy_init)(); }
void curl_easy_cleanup(CURL* handle) { OMBRIX_CURL(curl_easy_cleanup)(handle); }
void curl_easy_reset(CURL* handle) { OMBRIX_CURL(curl_easy_reset)(handle); }
CURLcode curl_easy_perform(CURL* handle) { return OMBRIX_CURL(curl_easy_perform)(handle); }
curl_slist* curl_slist_append(curl_slist* list, const char* text) { return OMBRIX_CURL(curl_slist_append)(list, text); }
void curl_slist_free_all(curl_slist* list) { OMBRIX_CURL(curl_slist_free_all)(list); }

CURLHcode curl_easy_header(CURL* handle, const char* name, size_t index, unsigned int origin, int request,
                           curl_header** header) {
  return OMBRIX_CURL(curl_easy_header)(handle, name, index, origin, request, header);
}

// The option's one argument is read as libcurl reads it, by the option's type range.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  const auto real = OMBRIX_CURL(curl_easy_setopt);
  va_list arguments;
  va_start(arguments, option);
  CURLcode code = CURLE_OK;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = real(handle, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_OFF_T) {
    code = real(handle, option, va_arg(arguments, void*));  // objects and functions alike
  } else if (option < CURLOPTTYPE_BLOB) {
    code = real(handle, option, va_arg(arguments, curl_off_t));
  } else {
    code = real(handle, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return code;
}

// Every information's argument is where to put it.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  va_list arguments;
  va_start(arguments, info);
  void* out = va_arg(arguments, void*);
  va_end(arguments);
  return OMBRIX_CURL(curl_easy_getinfo)(handle, info, out);
}

}  // extern "C"

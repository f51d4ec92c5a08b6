// The process's cookies: one store that every transfer of inet::Fetch sends from and keeps
// the server's cookies in, and that pages' document.cookie reads and writes, so that HTTP
// cookies and script cookies are the same (libcurl's cookie engine on a handle of the store's
// own, under a lock). Cookies last as long as the process.
#pragma once

#include <string>
#include <vector>

namespace ombrix::inet {

// The Cookie header value that a request to url sends ("" for none), and what a response
// from url keeps of its header lines (its Set-Cookie ones).
std::string RequestCookies(const std::string& url);
void KeepResponseCookies(const std::string& url, const std::vector<std::string>& headerLines);

// What document.cookie reads for a page at url: "name=value; name2=value2" of the cookies that
// the address may be sent, HttpOnly ones left out.
std::string ScriptCookies(const std::string& url);
// What a document.cookie assignment does: text is one cookie ("name=value; path=/; ...").
void SetScriptCookie(const std::string& url, const std::string& text);

}  // namespace ombrix::inet

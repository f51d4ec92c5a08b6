// The process's cookies: one store that every transfer of inet::Fetch sends from and keeps
// the server's cookies in (libcurl's cookie engine, shared by the threads' handles under a
// lock), and that pages' document.cookie reads and writes, so that HTTP cookies and script
// cookies are the same. Cookies last as long as the process.
#pragma once

#include <string>

namespace ombrix::inet {

// Attaches the store to a transfer handle (inet::Fetch does this for each of its transfers).
void UseCookieStore(void* handle);

// What document.cookie reads for a page at url: "name=value; name2=value2" of the cookies that
// the address may be sent, HttpOnly ones left out.
std::string ScriptCookies(const std::string& url);
// What a document.cookie assignment does: text is one cookie ("name=value; path=/; ...").
void SetScriptCookie(const std::string& url, const std::string& text);

}  // namespace ombrix::inet

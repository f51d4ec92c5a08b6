// Test servers on 127.0.0.1, each on a free port of its own: an HTTP server that serves a folder
// and fixed bodies, and a silent server that accepts connections and never answers (for
// time-out tests). Both stop in their destructors (releasing what the HTTP server holds). A client connection of the HTTP server
// stays open for further requests until it has been idle for a second.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ombrix::test {

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Files below folder answer under prefix ("/pages/" serves folder/x.html at /pages/x.html).
  void ServeFolder(const std::string& prefix, const std::filesystem::path& folder);
  using Headers = std::vector<std::pair<std::string, std::string>>;
  void ServeText(const std::string& path, const std::string& contentType, const std::string& body, int status = 200,
                 const Headers& headers = {});
  // Answers GET at path with body only once ReleaseHeld(path) was called (or the server stops).
  void ServeHeld(const std::string& path, const std::string& contentType, const std::string& body);
  void ReleaseHeld(const std::string& path);
  // The requests for a held path that are waiting for their answer now.
  int heldRequests(const std::string& path) const;
  // Answers each request at path with the value of its header name (text/plain; "" without).
  void ServeRequestHeader(const std::string& path, const std::string& name);
  // Answers GET and POST at path with a page whose script logs "METHOD TARGET BODY" (the
  // request's method, its path with the query, its body) to the console.
  void ServeRequestEcho(const std::string& path);
  int port() const { return m_port; }
  // "http://127.0.0.1:PORT" followed by path.
  std::string Url(const std::string& path) const;
  int requestCount() const { return m_requests.load(); }
  // The number of client connections that requests came on so far.
  int connectionCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  int m_port = 0;
  std::atomic<int> m_requests{0};
  mutable std::mutex m_connectionsLock;
  std::set<int> m_clientPorts;  // one local port per client connection
  std::thread m_thread;
};

class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string Url(const std::string& path) const;

 private:
  int m_socket = -1;
  int m_port = 0;
};

// An address on 127.0.0.1 whose port is held by this process and never listened on, so a
// connection to it is refused.
std::string RefusedUrl(const std::string& path);

}  // namespace ombrix::test

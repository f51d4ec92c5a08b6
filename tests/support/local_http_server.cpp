/*
 * Runs an httplib server on a thread of its own and counts its requests and connections. Handlers
 * run on the server's threads, so what they share with the test is atomic or guarded by
 * m_connectionsLock or heldLock. A held path blocks its handler on a condition variable until
 * ReleaseHeld or the destructor wakes it. The other two helpers use bare sockets: SilentServer
 * listens but does not accept, and RefusingPort binds but does not listen.
 */
#include "tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <cstdio>
#include <stdexcept>

namespace ombrix::test {

struct LocalHttpServer::Impl {
  httplib::Server server;
  mutable std::mutex heldLock;
  std::condition_variable heldChanged;
  // A count, since several requests can wait for the same path at once.
  std::map<std::string, int> waiting;  // held requests by path
  // Paths stay in here, so a request that comes after the release is answered at once.
  std::set<std::string> released;
  bool stopping = false;
};

LocalHttpServer::LocalHttpServer() : m_impl(std::make_unique<Impl>()) {
  // Runs ahead of routing, so requests that match no handler or folder are counted too. Unhandled
  // lets httplib go on to the normal routing.
  m_impl->server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    ++m_requests;
    std::lock_guard lock(m_connectionsLock);
    // The client's port stands for its connection: ten requests over one kept-alive connection add
    // a single entry.
    m_clientPorts.insert(request.remote_port);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // A client's connection serves many requests, as real servers allow; an idle one is closed
  // soon, since stopping the server waits for its connections to close.
  m_impl->server.set_keep_alive_max_count(1000);
  m_impl->server.set_keep_alive_timeout(1);
  // Binding here, before the thread starts, makes the port known to Url and lets a failure be
  // thrown from the constructor.
  m_port = m_impl->server.bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("no free port for the test HTTP server");
  m_thread = std::thread([this] { m_impl->server.listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The server starts to run on the other thread; waiting for it lets the test begin with a
  // running server.
  while (!m_impl->server.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LocalHttpServer::~LocalHttpServer() {
  {
    std::lock_guard lock(m_impl->heldLock);
    // Set under the lock, so that a handler between checking its condition and going to sleep
    // cannot miss the wake-up. This must come before the join: the listening thread does not end
    // while a handler still waits.
    m_impl->stopping = true;
  }
  m_impl->heldChanged.notify_all();
  m_impl->server.stop();
  if (m_thread.joinable()) m_thread.join();
}

int LocalHttpServer::connectionCount() const {
  std::lock_guard lock(m_connectionsLock);
  return static_cast<int>(m_clientPorts.size());
}

void LocalHttpServer::ServeFolder(const std::string& prefix, const std::filesystem::path& folder) {
  m_impl->server.set_mount_point(prefix, folder.string());
}

void LocalHttpServer::ServeText(const std::string& path, const std::string& contentType, const std::string& body,
                                int status, const Headers& headers) {
  // The values are captured by copy because the handler runs long after this call has returned.
  m_impl->server.Get(path, [contentType, body, status, headers](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    for (const auto& [name, value] : headers) response.set_header(name, value);
    response.set_content(body, contentType);
  });
}

void LocalHttpServer::ServeHeld(const std::string& path, const std::string& contentType, const std::string& body) {
  Impl* impl = m_impl.get();
  m_impl->server.Get(path, [impl, path, contentType, body](const httplib::Request&, httplib::Response& response) {
    std::unique_lock lock(impl->heldLock);
    ++impl->waiting[path];
    // The wait gives up the lock while it sleeps, so that other held requests can enter and
    // heldRequests can read the count. The condition is checked first, so a path already released
    // does not wait.
    impl->heldChanged.wait(lock, [&] { return impl->stopping || impl->released.contains(path); });
    --impl->waiting[path];
    response.set_content(body, contentType);
  });
}

void LocalHttpServer::ReleaseHeld(const std::string& path) {
  {
    std::lock_guard lock(m_impl->heldLock);
    m_impl->released.insert(path);
  }
  m_impl->heldChanged.notify_all();
}

int LocalHttpServer::heldRequests(const std::string& path) const {
  std::lock_guard lock(m_impl->heldLock);
  // Looks up without inserting: a path that was never requested has no entry and counts as 0.
  const auto it = m_impl->waiting.find(path);
  return it == m_impl->waiting.end() ? 0 : it->second;
}

void LocalHttpServer::ServeRequestHeader(const std::string& path, const std::string& name) {
  m_impl->server.Get(path, [name](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.get_header_value(name), "text/plain");
  });
}

void LocalHttpServer::ServeRequestEcho(const std::string& path) {
  const auto echo = [](const httplib::Request& request, httplib::Response& response) {
    // Every other character than a letter or digit escaped: the request cannot change the page.
    std::string text;
    for (const char c : request.method + " " + request.target + " " + request.body) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      text += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string(escape);
    }
    response.set_content("<html><head><title>echo</title></head><body><script>console.log(\"" + text +
                             "\");</script></body></html>",
                         "text/html");
  };
  m_impl->server.Get(path, echo);
  m_impl->server.Post(path, echo);
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

SilentServer::SilentServer() {
  // SOCK_CLOEXEC keeps the socket out of programs started by the test, which could otherwise hold
  // the port open after the close.
  m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port is left at 0, so bind picks a free one and getsockname reads it back. After listen
  // the system completes connections by itself, so a client connects and then waits for an answer.
  if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The destructor does not run when the constructor throws, so the socket is closed here.
    if (m_socket >= 0) ::close(m_socket);
    throw std::runtime_error("cannot open the silent test server");
  }
  m_port = ntohs(address.sin_port);
}

SilentServer::~SilentServer() { ::close(m_socket); }

std::string SilentServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

namespace {

// A port bound for the whole process but never listened on: connections to it are refused, and
// no other server of a parallel test can be given it meanwhile.
int RefusingPort() {
  // Set up once, on first use, also when several threads ask together. The socket is left open on
  // purpose: closing it would give the port back to the system.
  static const int port = [] {
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (held < 0 || ::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot hold a refusing test port");
    return static_cast<int>(ntohs(address.sin_port));
  }();
  return port;
}

}  // namespace

std::string RefusedUrl(const std::string& path) { return "http://127.0.0.1:" + std::to_string(RefusingPort()) + path; }

}  // namespace ombrix::test

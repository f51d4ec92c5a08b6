/*
 * Carries NUL-ended messages over two descriptors, writing on the caller's thread and reading on a
 * thread started by the constructor. The reader sleeps in poll on both the incoming descriptor and
 * an internal wake pipe, so closing can interrupt it without waiting for the peer. Close first
 * ends or detaches the reader and only then closes the descriptors.
 */
#include "host/chromium/devtools_pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ombrix::host::chromium {

DevToolsPipe::DevToolsPipe(int writeFd, int readFd, Receiver receiver)
    : m_writeFd(writeFd), m_readFd(readFd), m_receiver(std::move(receiver)) {
  if (pipe2(m_wakeFds, O_CLOEXEC) != 0) m_wakeFds[0] = m_wakeFds[1] = -1;
  // Started in the constructor's body, when every member is initialized, because the reader uses
  // them at once.
  m_reader = std::thread([this] { ReadLoop(); });
}

DevToolsPipe::~DevToolsPipe() { Close(); }

bool DevToolsPipe::Send(std::string_view message) {
  std::lock_guard lock(m_writeMutex);
  if (m_writeFd < 0) return false;
  std::string framed(message);
  framed.push_back('\0');
  std::string_view rest = framed;
  // A pipe may take only part of the text, so the rest is offered again; the mutex keeps two
  // senders' parts from mixing.
  while (!rest.empty()) {
    const ssize_t n = write(m_writeFd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void DevToolsPipe::Close() {
  std::call_once(m_closeOnce, [this] {
    if (m_wakeFds[1] >= 0) {
      const char wake = 1;
      while (write(m_wakeFds[1], &wake, 1) < 0 && errno == EINTR) {
      }
    }
    // A handler closing the pipe runs on the reader thread, which cannot join itself.
    if (m_reader.get_id() == std::this_thread::get_id()) {
      m_abandoned->store(true);
      m_reader.detach();
    } else if (m_reader.joinable()) {
      m_reader.join();
    }
    {
      // Taken only after the join: a handler still running may be in Send and need this mutex.
      std::lock_guard lock(m_writeMutex);
      if (m_writeFd >= 0) close(m_writeFd);
      m_writeFd = -1;
    }
    close(m_readFd);
    for (int fd : m_wakeFds)
      if (fd >= 0) close(fd);
  });
}

void DevToolsPipe::ReadLoop() {
  // This copy keeps the flag alive after the pipe is destroyed within a handler, so it can still
  // be read.
  const std::shared_ptr<std::atomic<bool>> abandoned = m_abandoned;
  std::string pending;
  char buffer[1 << 16];
  for (;;) {
    pollfd fds[2] = {{m_readFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
    if (poll(fds, m_wakeFds[0] >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Closing wins over input not yet read. Without a wake pipe this entry is not polled and
    // revents stays 0.
    if (fds[1].revents != 0) break;
    const ssize_t n = read(m_readFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\0', start)) != std::string::npos; start = end + 1) {
      m_receiver.message(pending.substr(start, end - start));
      if (abandoned->load()) return;  // the pipe is gone
    }
    // Only the unfinished tail stays: "a", NUL, "b", NUL, "c" delivers a and b and keeps c for the
    // next read.
    pending.erase(0, start);
  }
  if (m_receiver.closed) m_receiver.closed();
}

}  // namespace ombrix::host::chromium

// The debugging protocol's transport on a pipe: each message is one JSON text ended by a NUL
// byte. A reader thread splits what arrives into messages and hands each, in order, to the
// receiver; when the peer closes its end (or Close is called) the receiver gets closed().
//
// Owns: the two descriptors it is given, the reader thread.
// Thread: Send from any thread; the receiver runs on the reader thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace ombrix::host::chromium {

class DevToolsPipe {
 public:
  struct Receiver {
    std::function<void(std::string message)> message;
    std::function<void()> closed;
  };

  DevToolsPipe(int writeFd, int readFd, Receiver receiver);
  // Closes and waits for the reader.
  ~DevToolsPipe();
  DevToolsPipe(const DevToolsPipe&) = delete;
  DevToolsPipe& operator=(const DevToolsPipe&) = delete;

  // False once the pipe is closed or the write failed.
  bool Send(std::string_view message);
  // Stops the reader (the receiver's closed() runs once, on the reader thread) and closes both ends.
  // Called from the receiver itself (the last owner let go in a handler), the reader is left to
  // end on its own: it touches neither the pipe nor the receiver again.
  void Close();

 private:
  void ReadLoop();

  int m_writeFd;
  int m_readFd;
  int m_wakeFds[2] = {-1, -1};  // wakes the reader when closing
  Receiver m_receiver;
  std::mutex m_writeMutex;
  std::once_flag m_closeOnce;
  std::thread m_reader;
  std::shared_ptr<std::atomic<bool>> m_abandoned = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace ombrix::host::chromium

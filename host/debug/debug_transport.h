// The in-memory connection between one script heap and the debugging service: two byte
// queues, one each way. The engine's side reads blocking (as a paused engine waits for its
// commands) and peeks without blocking; closing wakes every reader with end of stream.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace ombrix::host::debug {

// One direction: bytes in order, a blocking read, and a close that ends it.
class ByteQueue {
 public:
  // Appends; false once closed.
  bool write(std::string_view bytes);
  // Waits until bytes are there or the queue is closed; copies at most `length` bytes and
  // answers how many (0 only when closed and drained).
  std::size_t read(char* buffer, std::size_t length);
  // As read, into a string, waiting at most `timeout`; empty on time-out or end.
  std::string readSome(std::chrono::milliseconds timeout);
  std::size_t available() const;
  void close();
  bool closed() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_ready;
  std::string m_bytes;
  std::size_t m_offset = 0;
  bool m_closed = false;
};

class DebugTransport {
 public:
  // The engine's callbacks.
  std::size_t engineRead(char* buffer, std::size_t length) { return m_toEngine.read(buffer, length); }
  std::size_t engineWrite(const char* buffer, std::size_t length) {
    return m_fromEngine.write(std::string_view(buffer, length)) ? length : 0;
  }
  std::size_t enginePeek() const { return m_toEngine.available(); }

  // The service's side.
  bool send(std::string_view bytes) { return m_toEngine.write(bytes); }
  std::string receive(std::chrono::milliseconds timeout) { return m_fromEngine.readSome(timeout); }
  bool receiveEnded() const { return m_fromEngine.closed() && m_fromEngine.available() == 0; }

  // Ends both directions: the engine sees a broken connection and detaches.
  void close() {
    m_toEngine.close();
    m_fromEngine.close();
  }

 private:
  ByteQueue m_toEngine;
  ByteQueue m_fromEngine;
};

}  // namespace ombrix::host::debug

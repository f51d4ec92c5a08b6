/*
 * Passes bytes between threads through one string and a read offset: writers append at the end,
 * readers take from the offset on, and one mutex guards both. Closing refuses further writes but
 * leaves what is already queued readable.
 */
#include "host/debug/debug_transport.h"

#include <algorithm>
#include <cstring>

namespace ombrix::host::debug {

bool ByteQueue::write(std::string_view bytes) {
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return false;
    m_bytes.append(bytes);
  }
  m_ready.notify_all();
  return true;
}

std::size_t ByteQueue::read(char* buffer, std::size_t length) {
  std::unique_lock lock(m_mutex);
  m_ready.wait(lock, [&] { return m_closed || m_bytes.size() > m_offset; });
  const std::size_t count = std::min(length, m_bytes.size() - m_offset);
  std::memcpy(buffer, m_bytes.data() + m_offset, count);
  // With 10 bytes queued, a read of 4 moves the offset to 4; a following read of 8 gets the
  // remaining 6 and empties the string.
  m_offset += count;
  if (m_offset == m_bytes.size()) {
    m_bytes.clear();
    m_offset = 0;
  }
  return count;
}

std::string ByteQueue::readSome(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  m_ready.wait_for(lock, timeout, [&] { return m_closed || m_bytes.size() > m_offset; });
  std::string out = m_bytes.substr(m_offset);
  m_bytes.clear();
  m_offset = 0;
  return out;
}

std::size_t ByteQueue::available() const {
  std::lock_guard lock(m_mutex);
  return m_bytes.size() - m_offset;
}

void ByteQueue::close() {
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  m_ready.notify_all();
}

bool ByteQueue::closed() const {
  std::lock_guard lock(m_mutex);
  return m_closed;
}

}  // namespace ombrix::host::debug

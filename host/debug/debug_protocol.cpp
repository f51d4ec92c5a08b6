/*
 * Turns protocol values and messages into bytes and back. Encoding is a plain append to a string:
 * a marker, the values in order, then the end byte. Decoding collects fed bytes in a buffer, and
 * each call of next takes at most one item from it, parsing values one after another from the
 * message's marker. A message is consumed only when its end byte has been reached, so a partial
 * one stays in the buffer and is parsed again from its start on a later call. Malformed input sets
 * a flag that is never cleared.
 */
#include "host/debug/debug_protocol.h"

#include <bit>
#include <cstring>

namespace ombrix::host::debug {
namespace {

namespace ib {
constexpr std::uint8_t Eom = 0x00, Request = 0x01, Reply = 0x02, Error = 0x03, Notify = 0x04;
constexpr std::uint8_t Int4 = 0x10, Str4 = 0x11, Str2 = 0x12, Buf4 = 0x13, Buf2 = 0x14;
constexpr std::uint8_t Unused = 0x15, Undefined = 0x16, Null = 0x17, True = 0x18, False = 0x19;
constexpr std::uint8_t Number = 0x1a, Object = 0x1b, Pointer = 0x1c, LightFunc = 0x1d, HeapPtr = 0x1e;
// These three are bases of ranges: the low bits of the byte carry a string's length or the integer
// itself. The ranges are 0x60 to 0x7f, 0x80 to 0xbf and 0xc0 to 0xff.
constexpr std::uint8_t ShortStr = 0x60, ShortInt = 0x80, MediumInt = 0xc0;
}  // namespace ib

void appendBigEndian(std::string& out, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t readBigEndian(const std::string& in, std::size_t pos, int bytes) {
  std::uint64_t v = 0;
  // The cast to an unsigned byte is needed where char is signed: 0xff would otherwise be extended
  // with ones and overwrite the higher bytes already read.
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(in[pos + i]);
  return v;
}

// A shortBase of 0 means that the type has no one-byte form, as for buffers. A string of 5 bytes
// starts with 0x65, one of 31 bytes with 0x7f, and one of 32 bytes with 0x12 0x00 0x20.
void appendSized(std::string& out, const std::string& data, std::uint8_t shortBase, std::uint8_t two,
                 std::uint8_t four) {
  if (shortBase != 0 && data.size() <= 0x1F) {
    out.push_back(static_cast<char>(shortBase + data.size()));
  } else if (data.size() <= 0xFFFF) {
    out.push_back(static_cast<char>(two));
    appendBigEndian(out, data.size(), 2);
  } else {
    out.push_back(static_cast<char>(four));
    appendBigEndian(out, data.size(), 4);
  }
  out += data;
}

// The length has a single byte, and the same mask limits the copied bytes, so the length written
// always matches the data that follows it.
void appendPointerBytes(std::string& out, const std::string& bytes) {
  out.push_back(static_cast<char>(bytes.size() & 0xFF));
  out.append(bytes, 0, bytes.size() & 0xFF);
}

// The end byte is not among the kinds, so a message that starts with it is refused.
std::optional<DvalueType> markerType(std::uint8_t byte) {
  switch (byte) {
    case ib::Request: return DvalueType::Request;
    case ib::Reply: return DvalueType::Reply;
    case ib::Error: return DvalueType::Error;
    case ib::Notify: return DvalueType::Notify;
    default: return std::nullopt;
  }
}

std::uint8_t markerByte(DvalueType type) {
  switch (type) {
    case DvalueType::Reply: return ib::Reply;
    case DvalueType::Error: return ib::Error;
    case DvalueType::Notify: return ib::Notify;
    case DvalueType::Eom: return ib::Eom;
    default: return ib::Request;
  }
}

}  // namespace

std::int32_t DebugMessage::integerAt(std::size_t index, std::int32_t fallback) const {
  return index < values.size() && values[index].type == DvalueType::Integer ? values[index].integer : fallback;
}

std::string DebugMessage::textAt(std::size_t index) const {
  return index < values.size() && values[index].isText() ? values[index].bytes : std::string();
}

void appendDvalue(std::string& out, const Dvalue& value) {
  switch (value.type) {
    case DvalueType::Eom:
    case DvalueType::Request:
    case DvalueType::Reply:
    case DvalueType::Error:
    case DvalueType::Notify:
      out.push_back(static_cast<char>(markerByte(value.type)));
      break;
    case DvalueType::Integer:
      // 63 becomes the one byte 0xbf, and 64 becomes 0xc0 0x40. 0x1234 becomes 0xd2 0x34, and
      // 0x3fff, the largest two-byte value, becomes 0xff 0xff. Negative and larger values take
      // five bytes: -1 is 0x10 followed by four bytes of 0xff.
      if (value.integer >= 0 && value.integer <= 0x3F) {
        out.push_back(static_cast<char>(ib::ShortInt + value.integer));
      } else if (value.integer >= 0 && value.integer <= 0x3FFF) {
        out.push_back(static_cast<char>(ib::MediumInt + (value.integer >> 8)));
        out.push_back(static_cast<char>(value.integer & 0xFF));
      } else {
        out.push_back(static_cast<char>(ib::Int4));
        appendBigEndian(out, static_cast<std::uint32_t>(value.integer), 4);
      }
      break;
    case DvalueType::String: appendSized(out, value.bytes, ib::ShortStr, ib::Str2, ib::Str4); break;
    case DvalueType::Buffer: appendSized(out, value.bytes, 0, ib::Buf2, ib::Buf4); break;
    case DvalueType::Unused: out.push_back(static_cast<char>(ib::Unused)); break;
    case DvalueType::Undefined: out.push_back(static_cast<char>(ib::Undefined)); break;
    case DvalueType::Null: out.push_back(static_cast<char>(ib::Null)); break;
    case DvalueType::Boolean: out.push_back(static_cast<char>(value.boolean ? ib::True : ib::False)); break;
    case DvalueType::Number:
      out.push_back(static_cast<char>(ib::Number));
      appendBigEndian(out, std::bit_cast<std::uint64_t>(value.number), 8);
      break;
    case DvalueType::Object:
      out.push_back(static_cast<char>(ib::Object));
      out.push_back(static_cast<char>(value.integer & 0xFF));
      appendPointerBytes(out, value.bytes);
      break;
    case DvalueType::Pointer:
      out.push_back(static_cast<char>(ib::Pointer));
      appendPointerBytes(out, value.bytes);
      break;
    case DvalueType::LightFunc:
      out.push_back(static_cast<char>(ib::LightFunc));
      appendBigEndian(out, static_cast<std::uint16_t>(value.integer), 2);
      appendPointerBytes(out, value.bytes);
      break;
    case DvalueType::HeapPtr:
      out.push_back(static_cast<char>(ib::HeapPtr));
      appendPointerBytes(out, value.bytes);
      break;
  }
}

std::string encodeMessage(const DebugMessage& message) {
  std::string out;
  out.push_back(static_cast<char>(markerByte(message.kind)));
  for (const auto& value : message.values) appendDvalue(out, value);
  out.push_back(static_cast<char>(ib::Eom));
  return out;
}

// The command goes first, as an ordinary integer value. A Pause request (0x12) without arguments
// is the three bytes 0x01 0x92 0x00.
std::string encodeRequest(std::int32_t command, const std::vector<Dvalue>& arguments) {
  DebugMessage message{DvalueType::Request, {Dvalue::ofInteger(command)}};
  message.values.insert(message.values.end(), arguments.begin(), arguments.end());
  return encodeMessage(message);
}

DebugMessageDecoder::DebugMessageDecoder(bool expectHandshake) : m_awaitingHandshake(expectHandshake) {}

void DebugMessageDecoder::feed(std::string_view bytes) {
  if (!m_failed) m_buffer.append(bytes);
}

// Reading only moves the offset. The buffer's front is erased once more than 4096 bytes are read
// and they make up over half of it, so small messages don't each shift the rest. With 5000 of 8000
// bytes read, 3000 are moved to the front. Positions taken before the call may be wrong after it.
void DebugMessageDecoder::consume(std::size_t count) {
  m_offset += count;
  if (m_offset > 4096 && m_offset * 2 > m_buffer.size()) {
    m_buffer.erase(0, m_offset);
    m_offset = 0;
  }
}

// Reads the value at pos and moves pos behind it. On Incomplete or Invalid, pos may already have
// moved, so the caller must drop it, as next does with its local copy.
DebugMessageDecoder::Parse DebugMessageDecoder::parseValue(std::size_t& pos, Dvalue& value) const {
  if (!have(pos, 1)) return Parse::Incomplete;
  const auto byte = static_cast<std::uint8_t>(m_buffer[pos++]);
  auto sized = [&](DvalueType type, int lengthBytes) {
    // The length bytes must be present before pos + lengthBytes is used: have subtracts unsigned
    // sizes, and a position past the end of the buffer would wrap to a huge remainder.
    if (!have(pos, lengthBytes)) return Parse::Incomplete;
    const auto length = readBigEndian(m_buffer, pos, lengthBytes);
    // Tested before waiting for the data, so an oversized length fails at once instead of letting
    // the buffer grow towards it.
    if (length > kMaxValueBytes) return Parse::Invalid;
    if (!have(pos + lengthBytes, length)) return Parse::Incomplete;
    value = {type, 0, 0, false, m_buffer.substr(pos + lengthBytes, length)};
    pos += lengthBytes + length;
    return Parse::Complete;
  };
  auto pointer = [&](DvalueType type, std::int32_t extra) {
    if (!have(pos, 1)) return Parse::Incomplete;
    const auto length = static_cast<std::uint8_t>(m_buffer[pos]);
    if (!have(pos + 1, length)) return Parse::Incomplete;
    value = {type, extra, 0, false, m_buffer.substr(pos + 1, length)};
    pos += 1 + length;
    return Parse::Complete;
  };
  // The ranges are tested from the highest base down, since each test relies on the ones above it
  // having failed. 0xd2 0x34 gives (0x12 << 8) | 0x34 = 0x1234.
  if (byte >= ib::MediumInt) {
    if (!have(pos, 1)) return Parse::Incomplete;
    value = Dvalue::ofInteger(((byte - ib::MediumInt) << 8) | static_cast<std::uint8_t>(m_buffer[pos++]));
    return Parse::Complete;
  }
  if (byte >= ib::ShortInt) {
    value = Dvalue::ofInteger(byte - ib::ShortInt);
    return Parse::Complete;
  }
  if (byte >= ib::ShortStr) {
    const std::size_t length = byte - ib::ShortStr;
    if (!have(pos, length)) return Parse::Incomplete;
    value = Dvalue::ofString(std::string_view(m_buffer).substr(pos, length));
    pos += length;
    return Parse::Complete;
  }
  switch (byte) {
    case ib::Int4:
      if (!have(pos, 4)) return Parse::Incomplete;
      // The step through 32 unsigned bits brings back the sign: four bytes of 0xff give -1, not
      // 4294967295.
      value = Dvalue::ofInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(readBigEndian(m_buffer, pos, 4))));
      pos += 4;
      return Parse::Complete;
    case ib::Str4: return sized(DvalueType::String, 4);
    case ib::Str2: return sized(DvalueType::String, 2);
    case ib::Buf4: return sized(DvalueType::Buffer, 4);
    case ib::Buf2: return sized(DvalueType::Buffer, 2);
    case ib::Unused: value = Dvalue::of(DvalueType::Unused); return Parse::Complete;
    case ib::Undefined: value = Dvalue::of(DvalueType::Undefined); return Parse::Complete;
    case ib::Null: value = Dvalue::of(DvalueType::Null); return Parse::Complete;
    case ib::True: value = Dvalue::ofBoolean(true); return Parse::Complete;
    case ib::False: value = Dvalue::ofBoolean(false); return Parse::Complete;
    case ib::Number:
      if (!have(pos, 8)) return Parse::Incomplete;
      value = Dvalue::ofNumber(std::bit_cast<double>(readBigEndian(m_buffer, pos, 8)));
      pos += 8;
      return Parse::Complete;
    case ib::Object:
      if (!have(pos, 1)) return Parse::Incomplete;
      ++pos;
      // pos is already past the class byte, where the pointer's length byte is expected, so the
      // class is read from one position back.
      return pointer(DvalueType::Object, static_cast<std::uint8_t>(m_buffer[pos - 1]));
    case ib::Pointer: return pointer(DvalueType::Pointer, 0);
    case ib::HeapPtr: return pointer(DvalueType::HeapPtr, 0);
    case ib::LightFunc:
      if (!have(pos, 2)) return Parse::Incomplete;
      pos += 2;
      return pointer(DvalueType::LightFunc, static_cast<std::int32_t>(readBigEndian(m_buffer, pos - 2, 2)));
    default:
      return Parse::Invalid;  // framing markers inside a message, and unassigned bytes
  }
}

DebugMessageDecoder::Result DebugMessageDecoder::next(DebugMessage& message, std::string& handshake) {
  if (m_failed) return Result::Malformed;
  if (m_awaitingHandshake) {
    const auto end = m_buffer.find('\n', m_offset);
    if (end == std::string::npos) {
      // Without this limit, a stream that never sends a line end would be buffered forever.
      // Exactly 1024 bytes without one still count as incomplete.
      if (m_buffer.size() - m_offset > 1024) m_failed = true;
      return m_failed ? Result::Malformed : Result::NeedMore;
    }
    // The line end is consumed but not handed out. A carriage return before it would stay in the
    // text.
    handshake = m_buffer.substr(m_offset, end - m_offset);
    consume(end + 1 - m_offset);
    m_awaitingHandshake = false;
    return Result::Handshake;
  }
  if (!have(m_offset, 1)) return Result::NeedMore;
  const auto kind = markerType(static_cast<std::uint8_t>(m_buffer[m_offset]));
  if (!kind) {
    m_failed = true;
    return Result::Malformed;
  }
  // Values are gathered in a local message, so the caller's message is left alone unless a whole
  // one has been read.
  DebugMessage parsed{*kind, {}};
  std::size_t pos = m_offset + 1;
  for (;;) {
    if (!have(pos, 1)) return Result::NeedMore;
    // The end byte is looked for only where a value would start. A zero byte inside a string,
    // number or length is skipped with its value and doesn't end the message.
    if (static_cast<std::uint8_t>(m_buffer[pos]) == ib::Eom) break;
    Dvalue value;
    const auto parse = parseValue(pos, value);
    if (parse == Parse::Incomplete) return Result::NeedMore;
    if (parse == Parse::Invalid) {
      m_failed = true;
      return Result::Malformed;
    }
    parsed.values.push_back(std::move(value));
  }
  consume(pos + 1 - m_offset);
  message = std::move(parsed);
  return Result::Message;
}

}  // namespace ombrix::host::debug

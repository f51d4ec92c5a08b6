// The script engine's debugger protocol: its values ("dvalues"), messages framed by a marker
// and an end-of-message byte, and an incremental decoder that refuses malformed input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::host::debug {

enum class DvalueType : std::uint8_t {
  Eom, Request, Reply, Error, Notify,  // framing markers
  Integer, String, Buffer, Unused, Undefined, Null, Boolean, Number,
  Object, Pointer, LightFunc, HeapPtr,
};

// One protocol value. `integer` holds an Integer, an Object's class number or a LightFunc's
// flags; `bytes` holds String and Buffer data and the pointer bytes of the pointer types.
struct Dvalue {
  DvalueType type = DvalueType::Undefined;
  std::int32_t integer = 0;
  double number = 0;
  bool boolean = false;
  std::string bytes;

  static Dvalue ofInteger(std::int32_t v) { return {DvalueType::Integer, v, 0, false, {}}; }
  static Dvalue ofString(std::string_view s) { return {DvalueType::String, 0, 0, false, std::string(s)}; }
  static Dvalue ofBuffer(std::string_view s) { return {DvalueType::Buffer, 0, 0, false, std::string(s)}; }
  static Dvalue ofNumber(double v) { return {DvalueType::Number, 0, v, false, {}}; }
  static Dvalue ofBoolean(bool v) { return {DvalueType::Boolean, 0, 0, v, {}}; }
  static Dvalue of(DvalueType t) { return {t, 0, 0, false, {}}; }

  bool operator==(const Dvalue&) const = default;
  bool isText() const { return type == DvalueType::String || type == DvalueType::Buffer; }
};

// A whole message: its kind (Request, Reply, Error or Notify) and the values between the
// marker and the end-of-message byte; for requests and notifications the first is the command.
struct DebugMessage {
  DvalueType kind = DvalueType::Request;
  std::vector<Dvalue> values;

  bool operator==(const DebugMessage&) const = default;
  // The integer value at index, or fallback when absent or of another type.
  std::int32_t integerAt(std::size_t index, std::int32_t fallback = 0) const;
  // The text of a String or Buffer value at index, or empty.
  std::string textAt(std::size_t index) const;
};

// Command numbers of the protocol.
namespace command {
constexpr std::int32_t Status = 0x01;
constexpr std::int32_t Throw = 0x05;
constexpr std::int32_t Detaching = 0x06;
constexpr std::int32_t AppNotify = 0x07;
constexpr std::int32_t BasicInfo = 0x10;
constexpr std::int32_t TriggerStatus = 0x11;
constexpr std::int32_t Pause = 0x12;
constexpr std::int32_t Resume = 0x13;
constexpr std::int32_t GetCallStack = 0x1c;
constexpr std::int32_t GetLocals = 0x1d;
constexpr std::int32_t Eval = 0x1e;
constexpr std::int32_t Detach = 0x1f;
}  // namespace command

// Appends the encoding of one value (the shortest form the protocol allows).
void appendDvalue(std::string& out, const Dvalue& value);
// The bytes of a whole message: marker, values, end-of-message.
std::string encodeMessage(const DebugMessage& message);
std::string encodeRequest(std::int32_t command, const std::vector<Dvalue>& arguments = {});

// Decodes the byte stream that the engine writes: first its version line (when expected),
// then messages. Bytes may arrive in any pieces. Once input is malformed the decoder stays
// failed, since the stream can no longer be framed.
class DebugMessageDecoder {
 public:
  enum class Result { NeedMore, Handshake, Message, Malformed };

  explicit DebugMessageDecoder(bool expectHandshake = true);
  void feed(std::string_view bytes);
  // The next complete item: the version line (Handshake, text in `handshake`) or a message.
  Result next(DebugMessage& message, std::string& handshake);
  bool failed() const { return m_failed; }

  // Longest string or buffer accepted; longer lengths count as malformed.
  static constexpr std::size_t kMaxValueBytes = 64u << 20;

 private:
  enum class Parse { Complete, Incomplete, Invalid };
  Parse parseValue(std::size_t& pos, Dvalue& value) const;
  bool have(std::size_t pos, std::size_t count) const { return m_buffer.size() - pos >= count; }
  void consume(std::size_t count);

  std::string m_buffer;
  std::size_t m_offset = 0;
  bool m_awaitingHandshake;
  bool m_failed = false;
};

}  // namespace ombrix::host::debug

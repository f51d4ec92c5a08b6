/*
 * Sends encoded debug messages through DebugMessageDecoder and compares what comes out with what
 * went in. Bytes enter by feed(), and next() is then called until it stops returning Message.
 * NeedMore asks for further bytes, while Malformed is final for that decoder. The tests cut valid
 * streams at many places, check the encoded length of integers, and give the decoder broken
 * streams that it must refuse. A decoder built with true expects a version line first, one built
 * with false starts directly with messages.
 */
#include "host/debug/debug_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace ombrix::host::debug {
namespace {

using Result = DebugMessageDecoder::Result;

// Drains the decoder after each piece, since one piece can complete several messages or none. The
// result of the final next() call goes to last, and stays NeedMore for empty input. pieceSize must
// not be zero, or the loop would never advance.
std::vector<DebugMessage> decodeAll(const std::string& bytes, std::size_t pieceSize, Result* last = nullptr) {
  DebugMessageDecoder decoder(false);
  std::vector<DebugMessage> messages;
  DebugMessage message;
  std::string handshake;
  Result result = Result::NeedMore;
  for (std::size_t i = 0; i < bytes.size() && result != Result::Malformed; i += pieceSize) {
    decoder.feed(std::string_view(bytes).substr(i, pieceSize));
    while ((result = decoder.next(message, handshake)) == Result::Message) messages.push_back(message);
  }
  if (last) *last = result;
  return messages;
}

// Fills the Dvalue by position: the extra number is its second field and the raw pointer bytes are
// its last.
Dvalue pointerValue(DvalueType type, std::int32_t extra, std::string bytes) { return {type, extra, 0, false, bytes}; }

// The request encoded behind the values shows where the first message ends: a value that took one
// byte too many or too few would spoil the request too.
void expectRoundTrip(const std::vector<Dvalue>& values, std::initializer_list<std::size_t> pieceSizes) {
  const DebugMessage message{DvalueType::Notify, values};
  const std::string bytes = encodeMessage(message) + encodeRequest(command::Eval, {Dvalue::ofString("1+1")});
  for (std::size_t piece : pieceSizes) {
    // Turns std::size_t(-1) into the whole stream in one piece, and makes the failure text show
    // the size really used.
    piece = std::min(piece, bytes.size());
    Result last;
    const auto decoded = decodeAll(bytes, piece, &last);
    ASSERT_EQ(decoded.size(), 2u) << "piece size " << piece;
    EXPECT_EQ(decoded[0], message);
    EXPECT_EQ(decoded[1].kind, DvalueType::Request);
    EXPECT_EQ(decoded[1].integerAt(0), command::Eval);
    EXPECT_EQ(decoded[1].textAt(1), "1+1");
    EXPECT_EQ(last, Result::NeedMore);
  }
}

// 70000 is above 65535, the most a 16-bit length can hold. In pieces of 4096 bytes the two texts
// take about 35 feeds, so each length and body is put together from many pieces.
TEST(DebugProtocol, LongTextsUseTheirLongForms) {
  expectRoundTrip({Dvalue::ofString(std::string(70000, 'c')), Dvalue::ofBuffer(std::string(70000, 'd'))},
                  {4096, std::size_t(-1)});
}

TEST(DebugProtocol, EveryValueTypeSurvivesEncodingInAnyPieces) {
  // The integers and strings sit on both sides of size limits, such as 63 and 64 or 31 and 32. The
  // text with a nul inside passes its length of 10, because a plain literal would end after three
  // characters.
  expectRoundTrip({
      Dvalue::ofInteger(0), Dvalue::ofInteger(63), Dvalue::ofInteger(64), Dvalue::ofInteger(16383),
      Dvalue::ofInteger(16384), Dvalue::ofInteger(-1), Dvalue::ofInteger(std::numeric_limits<std::int32_t>::min()),
      Dvalue::ofString(""), Dvalue::ofString("short"), Dvalue::ofString(std::string(31, 'a')),
      Dvalue::ofString(std::string(32, 'b')), Dvalue::ofString(std::string(300, 'c')),
      Dvalue::ofString(std::string("nul\0inside", 10)), Dvalue::ofBuffer(""), Dvalue::ofBuffer("\x01\x02"),
      Dvalue::ofBuffer(std::string(300, 'd')), Dvalue::of(DvalueType::Unused), Dvalue::of(DvalueType::Undefined),
      Dvalue::of(DvalueType::Null), Dvalue::ofBoolean(true), Dvalue::ofBoolean(false), Dvalue::ofNumber(0.5),
      Dvalue::ofNumber(-1e300), Dvalue::ofNumber(std::numeric_limits<double>::infinity()),
      pointerValue(DvalueType::Object, 3, "12345678"), pointerValue(DvalueType::Pointer, 0, "abcd"),
      pointerValue(DvalueType::Pointer, 0, ""), pointerValue(DvalueType::LightFunc, 0x1234, "pq"),
      pointerValue(DvalueType::HeapPtr, 0, "87654321")},
      {1, 7, std::size_t(-1)});
}

TEST(DebugProtocol, IntegersUseTheShortestForm) {
  // One byte holds 0 to 63 (six bits) and two hold up to 16383 (fourteen bits). 16384 and the
  // negative -5 need five: one marker byte and the four of a 32-bit integer.
  const struct {
    std::int32_t value;
    std::size_t length;
  } cases[] = {{0, 1}, {63, 1}, {64, 2}, {16383, 2}, {16384, 5}, {-5, 5}};
  for (const auto& c : cases) {
    std::string out;
    appendDvalue(out, Dvalue::ofInteger(c.value));
    EXPECT_EQ(out.size(), c.length) << c.value;
  }
}

TEST(DebugProtocol, ReadsTheVersionLineBeforeMessages) {
  DebugMessageDecoder decoder(true);
  DebugMessage message;
  std::string handshake;
  decoder.feed("2 20700 v2.7.0 duk");
  EXPECT_EQ(decoder.next(message, handshake), Result::NeedMore);
  // The end of the line and a whole request arrive together. The handshake must come out first,
  // without its newline, and the request must stay buffered for the following next().
  decoder.feed(" unknown\n" + encodeRequest(command::Resume));
  ASSERT_EQ(decoder.next(message, handshake), Result::Handshake);
  EXPECT_EQ(handshake, "2 20700 v2.7.0 duk unknown");
  ASSERT_EQ(decoder.next(message, handshake), Result::Message);
  EXPECT_EQ(message.integerAt(0), command::Resume);
}

TEST(DebugProtocol, MalformedInputIsRefusedAndStaysRefused) {
  const struct {
    const char* name;
    // The literals holding zero bytes are built with an explicit length, as the string would
    // otherwise stop at the first zero.
    std::string bytes;
  } cases[] = {
      {"value outside a message", std::string("\x80\x00", 2)},
      {"end of message outside a message", std::string("\x00", 1)},
      {"marker inside a message", std::string("\x04\x81\x01\x00", 4)},
      {"unassigned byte", std::string("\x04\x81\x20\x00", 4)},
      {"unassigned byte 0x1f", std::string("\x04\x1f\x00", 3)},
      {"oversized string length", std::string("\x04\x11\x7f\xff\xff\xff", 6)},
      {"version line without end", std::string(2000, 'x')},
  };
  for (const auto& c : cases) {
    // The case's name selects the mode, so renaming the version case would hand its bytes to a
    // decoder that expects messages.
    DebugMessageDecoder decoder(std::string(c.name).starts_with("version"));
    DebugMessage message;
    std::string handshake;
    decoder.feed(c.bytes);
    // The oversized length, 0x7fffffff or 2147483647, is refused as soon as it is read; the
    // decoder does not wait for a body of that size.
    EXPECT_EQ(decoder.next(message, handshake), Result::Malformed) << c.name;
    // A well-formed request afterwards must not revive the decoder.
    decoder.feed(encodeRequest(command::Resume));
    EXPECT_EQ(decoder.next(message, handshake), Result::Malformed) << c.name;
    EXPECT_TRUE(decoder.failed());
  }
}

TEST(DebugProtocol, TruncatedInputWaitsForMore) {
  const std::string whole = encodeMessage({DvalueType::Reply, {Dvalue::ofNumber(2.5), Dvalue::ofString("xyz")}});
  // Tries each proper prefix, from nothing to one byte short of the end, with a new decoder. A cut
  // inside the number or the text must not pass for malformed input.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    DebugMessageDecoder decoder(false);
    DebugMessage message;
    std::string handshake;
    decoder.feed(whole.substr(0, cut));
    EXPECT_EQ(decoder.next(message, handshake), Result::NeedMore) << cut;
  }
}

TEST(DebugProtocol, AccessorsFallBackOnMissingOrOtherTypes) {
  const DebugMessage message{DvalueType::Reply, {Dvalue::ofString("a"), Dvalue::ofInteger(7)}};
  // Index 0 holds text and index 9 does not exist; the different fallbacks -1 and -2 show that the
  // caller's own value comes back.
  EXPECT_EQ(message.integerAt(0, -1), -1);
  EXPECT_EQ(message.integerAt(1), 7);
  EXPECT_EQ(message.integerAt(9, -2), -2);
  EXPECT_EQ(message.textAt(0), "a");
  EXPECT_EQ(message.textAt(1), "");
}

}  // namespace
}  // namespace ombrix::host::debug

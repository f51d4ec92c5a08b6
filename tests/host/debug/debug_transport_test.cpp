/*
 * Passes bytes both ways between a debug service, which uses send and receive, and a script
 * engine, which uses engineRead, engineWrite and enginePeek. Reads on the engine's side block
 * until bytes arrive or the transport closes, while peeking returns the waiting count at once.
 */
#include "host/debug/debug_transport.h"

#include <gtest/gtest.h>

#include <thread>

namespace ombrix::host::debug {
namespace {

TEST(DebugTransport, EngineReadWaitsForTheServiceAndPeeksWithoutWaiting) {
  DebugTransport transport;
  EXPECT_EQ(transport.enginePeek(), 0u);
  std::thread sender([&] { transport.send("hello"); });
  // A read may return fewer bytes than asked for, so the loop gathers them until all five are
  // there.
  char buffer[16] = {};
  std::size_t total = 0;
  while (total < 5) total += transport.engineRead(buffer + total, sizeof buffer - total);
  sender.join();
  EXPECT_EQ(std::string(buffer, total), "hello");
  transport.send("ab");
  EXPECT_EQ(transport.enginePeek(), 2u);
  EXPECT_EQ(transport.engineRead(buffer, 1), 1u);
  EXPECT_EQ(transport.enginePeek(), 1u);
}

TEST(DebugTransport, EngineWritesReachTheServiceInOrder) {
  DebugTransport transport;
  EXPECT_EQ(transport.engineWrite("one", 3), 3u);
  EXPECT_EQ(transport.engineWrite("two", 3), 3u);
  EXPECT_EQ(transport.receive(std::chrono::milliseconds(1000)), "onetwo");
  EXPECT_EQ(transport.receive(std::chrono::milliseconds(1)), "");
  EXPECT_FALSE(transport.receiveEnded());
}

TEST(DebugTransport, CloseWakesABlockedEngineAndRefusesWrites) {
  DebugTransport transport;
  // Starts at 99 so that the 0 checked below must come from engineRead, whether close() ran before
  // or during the read.
  std::size_t got = 99;
  std::thread engine([&] {
    char buffer[4];
    got = transport.engineRead(buffer, sizeof buffer);
  });
  transport.close();
  engine.join();
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(transport.engineWrite("x", 1), 0u);
  EXPECT_FALSE(transport.send("y"));
  EXPECT_TRUE(transport.receiveEnded());
}

}  // namespace
}  // namespace ombrix::host::debug

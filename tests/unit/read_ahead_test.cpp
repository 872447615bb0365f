#include "engine/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace devir {
namespace {

std::vector<int> Keys(int n) {
  std::vector<int> keys;
  for (int i = 0; i < n; ++i) keys.push_back(i);
  return keys;
}

// Every key's result comes back in the keys' order, and a key whose work throws hands its own
// message over at that key only: the keys around it keep their results.
TEST(ReadAhead, ResultsInOrderWithEachFailureAtItsKey) {
  ReadAhead<int, std::string> ahead(Keys(50), 4, [](const int& k) {
    if (k % 7 == 3) throw std::runtime_error("account " + std::to_string(k) + " failed");
    return "items of " + std::to_string(k);
  });
  for (int k = 0; k < 50; ++k) {
    if (k % 7 == 3) {
      try {
        ahead.Take();
        FAIL() << "no failure handed over at key " << k;
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "account " + std::to_string(k) + " failed");
      }
    } else {
      EXPECT_EQ(ahead.Take(), "items of " + std::to_string(k));
    }
  }
  EXPECT_THROW(ahead.Take(), std::logic_error);  // more takes than keys: a fault of the caller
}

// The reading stays within its window ahead of the taker, so that what waits in memory is
// bounded whatever the number of keys.
TEST(ReadAhead, NeverMoreThanTheWindowAhead) {
  std::atomic<int> started{0};
  std::atomic<int> taken{0};
  std::atomic<int> mostAhead{0};
  {
    ReadAhead<int, int> ahead(Keys(40), 3, [&](const int& k) {
      const int lead = ++started - taken;
      if (lead > mostAhead) mostAhead = lead;
      return k;
    });
    for (int k = 0; k < 40; ++k) {
      // Give the reader time to run as far ahead as it may.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(ahead.Take(), k);
      ++taken;
    }
  }
  EXPECT_EQ(started, 40);
  EXPECT_LE(mostAhead, 4);  // the window, plus the key in hand
}

// A taker that leaves early (a stop, an error of its own) does not wait for the whole list: the
// reader stops after the key in hand.
TEST(ReadAhead, LeavingEarlyStopsTheReading) {
  std::atomic<int> started{0};
  {
    ReadAhead<int, int> ahead(Keys(100000), 2, [&](const int& k) {
      ++started;
      return k;
    });
    EXPECT_EQ(ahead.Take(), 0);
  }
  EXPECT_LE(started, 4);
}

}  // namespace
}  // namespace devir

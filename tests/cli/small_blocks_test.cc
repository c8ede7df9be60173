// The command's small-block allocator: blocks of every size are aligned and
// never overlap, freed blocks are reused without disturbing live ones, and
// blocks may be freed by another thread than the one that took them.
#include "cli/small_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace kovdgm::cli {
namespace {

struct Live {
  unsigned char* block;
  size_t bytes;
  unsigned char fill;
};

Live Take(size_t bytes, unsigned char fill) {
  auto* block = static_cast<unsigned char*>(AllocateBlock(bytes));
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << bytes << " bytes";
  std::memset(block, fill, bytes);
  return {block, bytes, fill};
}

bool Intact(const Live& live) {
  return std::all_of(live.block, live.block + live.bytes,
                     [&](unsigned char c) { return c == live.fill; });
}

// Sizes on both sides of every class boundary, the largest small block and
// the smallest large one, in a random order of takes and frees: a block cut
// too short or handed out twice shows as another block's bytes changing.
TEST(SmallBlocksTest, BlocksOfEverySizeKeepTheirBytesThroughTakesAndFrees) {
  std::vector<size_t> sizes = {0, 1, 7, 8, 9, 16, 23, 24, 25, 40, 41, 100,
                               kLargestSmallBlock - 1, kLargestSmallBlock,
                               kLargestSmallBlock + 1, 4096, 100000};
  std::mt19937 random(7);
  std::vector<Live> live;
  for (int round = 0; round < 20000; ++round) {
    if (!live.empty() && random() % 3 == 0) {
      const size_t pick = random() % live.size();
      ASSERT_TRUE(Intact(live[pick])) << live[pick].bytes << " bytes changed";
      FreeBlock(live[pick].block);
      live[pick] = live.back();
      live.pop_back();
    } else {
      live.push_back(Take(sizes[random() % sizes.size()], static_cast<unsigned char>(round)));
    }
  }
  for (const Live& block : live) {
    EXPECT_TRUE(Intact(block)) << block.bytes << " bytes changed";
    FreeBlock(block.block);
  }
}

TEST(SmallBlocksTest, ZeroBytesGiveDistinctBlocksAndNullIsIgnored) {
  void* first = AllocateBlock(0);
  void* second = AllocateBlock(0);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(first, second);
  FreeBlock(first);
  FreeBlock(second);
  FreeBlock(nullptr);
}

TEST(SmallBlocksTest, MoreThanThereIsGivesNullRatherThanAnOverflowedSize) {
  EXPECT_EQ(AllocateBlock(SIZE_MAX), nullptr);
  EXPECT_EQ(AllocateBlock(SIZE_MAX - 8), nullptr);
}

// Blocks taken on worker threads and freed on this one (as batch mode hands
// results back), then taken again here and by new workers.
TEST(SmallBlocksTest, BlocksFreedOnAnotherThreadServeThatThread) {
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<std::vector<Live>> taken(4);
    std::vector<std::thread> workers;
    for (size_t w = 0; w < taken.size(); ++w) {
      workers.emplace_back([&, w] {
        for (int i = 0; i < 2000; ++i) {
          taken[w].push_back(Take(static_cast<size_t>(i % 300), static_cast<unsigned char>(w + 1)));
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::vector<Live>& blocks : taken) {
      for (const Live& block : blocks) {
        ASSERT_TRUE(Intact(block));
        FreeBlock(block.block);
      }
    }
    std::vector<Live> again;
    for (int i = 0; i < 4000; ++i) again.push_back(Take(static_cast<size_t>(i % 300), 0xAB));
    for (const Live& block : again) {
      ASSERT_TRUE(Intact(block));
      FreeBlock(block.block);
    }
  }
}

TEST(SmallBlocksTest, LeavingTheSlabKeepsEarlierBlocksUsable) {
  Live before = Take(64, 0x11);
  LeaveCurrentSlab();
  Live after = Take(64, 0x22);
  EXPECT_TRUE(Intact(before));
  FreeBlock(before.block);
  EXPECT_TRUE(Intact(after));
  FreeBlock(after.block);
}

}  // namespace
}  // namespace kovdgm::cli

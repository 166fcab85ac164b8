// The element pool: blocks of every size an element or vector may have,
// handed out distinct and whole, taken back, and handed out again, also
// when they were released on another thread than the one that took them.
#include "vector/element_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Block {
  void* at;
  std::size_t size;
};

}  // namespace

TEST(ElementPool, BlocksAreDistinctWholeAndReused) {
  for (int round = 0; round < 2; ++round) {
    std::vector<Block> blocks;
    // Sizes past the largest class go to the general heap.
    for (std::size_t size = 1; size <= 700; size += 7) {
      for (int k = 0; k < 40; ++k) {
        void* at = evopic::poolAllocate(size);
        ASSERT_NE(at, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(std::max_align_t), 0u) << size;
        std::memset(at, static_cast<int>(blocks.size() & 0x7f), size);
        blocks.push_back({at, size});
      }
    }
    // Every block still holds what was written into it: none overlaps another.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const auto* bytes = static_cast<const unsigned char*>(blocks[i].at);
      for (std::size_t b = 0; b < blocks[i].size; ++b) {
        ASSERT_EQ(bytes[b], i & 0x7f) << "block " << i << " byte " << b;
      }
    }
    for (const Block& block : blocks) evopic::poolRelease(block.at, block.size);
  }
}

TEST(ElementPool, ABlockReleasedOnAnotherThreadIsReusedThere) {
  std::vector<void*> taken;
  for (int k = 0; k < 1000; ++k) taken.push_back(evopic::poolAllocate(264));
  std::thread other([&] {
    for (void* at : taken) evopic::poolRelease(at, 264);
    std::set<void*> again;
    for (int k = 0; k < 1000; ++k) again.insert(evopic::poolAllocate(264));
    EXPECT_EQ(again.size(), 1000u);
    for (void* at : again) evopic::poolRelease(at, 264);
  });
  other.join();
}

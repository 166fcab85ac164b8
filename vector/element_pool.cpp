/*
 * Small requests pop a block off the calling thread's free list for their size class and releases
 * push it back, without a lock. An empty list is refilled from a new chunk, and only recording
 * that chunk takes the mutex. Blocks carry no header, so the size passed in picks the class both
 * times.
 */
#include "vector/element_pool.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define EVOPIC_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EVOPIC_POOL_OFF 1
#endif
#endif

namespace evopic {

#ifdef EVOPIC_POOL_OFF

void* poolAllocate(std::size_t size) { return ::operator new(size); }
void poolRelease(void* block, std::size_t) noexcept { ::operator delete(block); }

#else

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 32;  // blocks of 16, 32, ..., 512 bytes
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

// The link overwrites the first bytes of a released block.
struct FreeBlock {
  FreeBlock* next;
};

// Every chunk ever taken, so that they stay reachable until the end.
std::mutex chunksMutex;
std::vector<void*>& chunks() {
  static std::vector<void*>* all = new std::vector<void*>();
  return *all;
}

struct FreeLists {
  FreeBlock* head[kClasses] = {};
};
thread_local FreeLists lists;

// Rounds up: 16 gives 0, 17 gives 1, 512 gives 31. Size 0 would wrap around, so callers divert it
// first.
std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

// Cuts a new chunk into blocks of class c and puts them on the list.
void refill(std::size_t c) {
  const std::size_t blockBytes = (c + 1) * kGranule;
  char* chunk = static_cast<char*>(::operator new(kChunkBytes));
  {
    const std::lock_guard<std::mutex> lock(chunksMutex);
    chunks().push_back(chunk);
  }
  FreeBlock* head = lists.head[c];
  // Runs from the top down so that blocks are handed out in rising address order. Of 48-byte
  // blocks 1365 fit, leaving 16 bytes unused.
  for (std::size_t offset = kChunkBytes / blockBytes * blockBytes; offset >= blockBytes;) {
    offset -= blockBytes;
    FreeBlock* block = reinterpret_cast<FreeBlock*>(chunk + offset);
    block->next = head;
    head = block;
  }
  lists.head[c] = head;
}

}  // namespace

void* poolAllocate(std::size_t size) {
  if (size == 0 || size > kClasses * kGranule) return ::operator new(size);
  const std::size_t c = classOf(size);
  if (!lists.head[c]) refill(c);
  FreeBlock* block = lists.head[c];
  lists.head[c] = block->next;
  return block;
}

void poolRelease(void* block, std::size_t size) noexcept {
  if (!block) return;
  // Must match the test in poolAllocate, or a heap block would land on a free list.
  if (size == 0 || size > kClasses * kGranule) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = classOf(size);
  FreeBlock* freed = static_cast<FreeBlock*>(block);
  freed->next = lists.head[c];
  lists.head[c] = freed;
}

#endif

}  // namespace evopic

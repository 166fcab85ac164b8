#include "program/large_stack.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include "program/text_form.h"

namespace evopic {
namespace {

// 16 GiB covers walks some tens of millions of levels deep; smaller sizes are
// tried where the address space is limited.
constexpr size_t kStackSizes[] = {size_t{16} << 30, size_t{1} << 30, size_t{256} << 20};

// The stack of one level of reading a text, with room to spare: reading a
// nested element takes the frames of restoreElementTyp and the element's
// restore; the walks over the program read (copy, store, compare, free) take
// fewer.
constexpr size_t kBytesPerTextLevel = 4096;

thread_local size_t stackBytes = 0;

struct Job {
  const std::function<int()>* body;
  size_t bytes = 0;
  int result = 0;
};

void* runJob(void* argument) {
  Job* job = static_cast<Job*>(argument);
  stackBytes = job->bytes;
  job->result = (*job->body)();
  return nullptr;
}

}  // namespace

int runOnLargeStack(const std::function<int()>& body) {
  for (size_t bytes : kStackSizes) {
    // Reserved without backing: pages are taken as the stack reaches them.
    void* stack = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) continue;
    pthread_attr_t attributes;
    Job job{&body, bytes};
    pthread_t thread;
    bool started = false;
    if (pthread_attr_init(&attributes) == 0) {
      started = pthread_attr_setstack(&attributes, stack, bytes) == 0 &&
                pthread_create(&thread, &attributes, runJob, &job) == 0;
      pthread_attr_destroy(&attributes);
    }
    if (started) {
      pthread_join(thread, nullptr);
      munmap(stack, bytes);
      return job.result;
    }
    munmap(stack, bytes);
  }
  return body();
}

size_t largeStackBytes() { return stackBytes; }

int runForDeepPrograms(const std::function<int()>& body) {
  return runOnLargeStack([&body]() {
    const TextDepthLimit depth(textDepthForStack(largeStackBytes()));
    return body();
  });
}

unsigned textDepthForStack(size_t bytes) {
  const size_t levels = bytes / kBytesPerTextLevel;
  if (levels <= kMaxTextDepth) return kMaxTextDepth;
  return levels > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(levels);
}

}  // namespace evopic

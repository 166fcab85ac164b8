#include "app/large_stack.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cstddef>

namespace evopic {
namespace {

// 16 GiB covers walks some tens of millions of levels deep; smaller sizes are
// tried where the address space is limited.
constexpr size_t kStackSizes[] = {size_t{16} << 30, size_t{1} << 30, size_t{256} << 20};

struct Job {
  const std::function<int()>* body;
  int result = 0;
};

void* runJob(void* argument) {
  Job* job = static_cast<Job*>(argument);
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
    Job job{&body};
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

}  // namespace evopic

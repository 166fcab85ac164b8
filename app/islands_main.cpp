// evopic-islands: one island of evopic per MPI process.
//   mpirun -np K evopic-islands PARAMFILE [--migrate-every N] [--migrants M]
//                                         [--max-seconds S] [--progress]
//                                         [--checkpoint] [--checkpoint-every S] [--resume]
// Exit status: 0 when the islands ended normally, 1 when some island could
// not start, 2 for a usage error; the same on every island.
//
// The islands reach each other only through MPI: one world communicator, a
// ring in rank order, blocking collectives and one Sendrecv per hand-over.
// The run itself happens on a thread with a deep stack while the main thread
// waits, so MPI is asked for serialized calls from more than one thread.

#include <mpi.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "app/islands.h"
#include "config/exit_status.h"
#include "program/large_stack.h"

namespace {

// Texts travel as their lengths, then their bytes one after the other.
std::vector<uint64_t> lengthsOf(const std::vector<std::string>& texts) {
  std::vector<uint64_t> lengths;
  for (const std::string& text : texts) lengths.push_back(text.size());
  return lengths;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += text;
  return bytes;
}

std::vector<std::string> split(const std::string& bytes, const std::vector<uint64_t>& lengths) {
  std::vector<std::string> texts;
  size_t at = 0;
  for (uint64_t length : lengths) {
    texts.push_back(bytes.substr(at, length));
    at += length;
  }
  return texts;
}

// MPI counts are int: larger hand-overs are refused before they are sent.
int countOf(size_t n) {
  if (n > INT32_MAX) MPI_Abort(MPI_COMM_WORLD, 1);
  return static_cast<int>(n);
}

class MpiRing : public evopic::IslandRing {
 public:
  MpiRing() {
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
  }
  int rank() const override { return rank_; }
  int size() const override { return size_; }

  uint32_t shareSecond(uint32_t second) override {
    MPI_Bcast(&second, 1, MPI_UINT32_T, 0, MPI_COMM_WORLD);
    return second;
  }

  std::vector<int64_t> sum(const std::vector<int64_t>& counts) override {
    std::vector<int64_t> sums(counts.size());
    MPI_Allreduce(counts.data(), sums.data(), countOf(counts.size()), MPI_INT64_T, MPI_SUM,
                  MPI_COMM_WORLD);
    return sums;
  }

  std::vector<std::string> passOn(const std::vector<std::string>& texts) override {
    const int next = (rank_ + 1) % size_, previous = (rank_ + size_ - 1) % size_;
    uint64_t count = texts.size(), received = 0;
    MPI_Sendrecv(&count, 1, MPI_UINT64_T, next, 0, &received, 1, MPI_UINT64_T, previous, 0,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    std::vector<uint64_t> lengths = lengthsOf(texts), theirLengths(received);
    MPI_Sendrecv(lengths.data(), countOf(lengths.size()), MPI_UINT64_T, next, 1,
                 theirLengths.data(), countOf(received), MPI_UINT64_T, previous, 1, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
    uint64_t total = 0;
    for (uint64_t length : theirLengths) total += length;
    const std::string bytes = joined(texts);
    std::string theirs(total, '\0');
    MPI_Sendrecv(bytes.data(), countOf(bytes.size()), MPI_CHAR, next, 2, &theirs[0], countOf(total),
                 MPI_CHAR, previous, 2, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return split(theirs, theirLengths);
  }

  std::vector<std::vector<std::string>> gather(const std::vector<std::string>& texts) override {
    std::vector<uint64_t> lengths = lengthsOf(texts);
    const std::vector<int> counts = gatherCounts(countOf(lengths.size()));
    const std::vector<uint64_t> allLengths = gatherLengths(lengths, counts);
    std::vector<int> byteCounts(counts.size());
    size_t at = 0;
    for (size_t r = 0; r < counts.size(); ++r) {
      uint64_t bytes = 0;
      for (int k = 0; k < counts[r]; ++k) bytes += allLengths[at++];
      byteCounts[r] = countOf(bytes);
    }
    const std::string all = gatherBytes(joined(texts), byteCounts);
    if (rank_ != 0) return {};
    return splitByIsland(all, allLengths, counts);
  }

 private:
  std::vector<int> gatherCounts(int count) {
    std::vector<int> counts(rank_ == 0 ? size_ : 0);
    MPI_Gather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    return counts;
  }

  std::vector<uint64_t> gatherLengths(const std::vector<uint64_t>& lengths,
                                      const std::vector<int>& counts) {
    std::vector<int> offsets = offsetsOf(counts);
    std::vector<uint64_t> all(rank_ == 0 ? static_cast<size_t>(total(counts)) : 0);
    MPI_Gatherv(lengths.data(), countOf(lengths.size()), MPI_UINT64_T, all.data(), counts.data(),
                offsets.data(), MPI_UINT64_T, 0, MPI_COMM_WORLD);
    return all;
  }

  std::string gatherBytes(const std::string& bytes, const std::vector<int>& counts) {
    std::vector<int> offsets = offsetsOf(counts);
    std::string all(rank_ == 0 ? static_cast<size_t>(total(counts)) : 0, '\0');
    MPI_Gatherv(bytes.data(), countOf(bytes.size()), MPI_CHAR, &all[0], counts.data(),
                offsets.data(), MPI_CHAR, 0, MPI_COMM_WORLD);
    return all;
  }

  static std::vector<std::vector<std::string>> splitByIsland(const std::string& all,
                                                             const std::vector<uint64_t>& lengths,
                                                             const std::vector<int>& counts) {
    std::vector<std::vector<std::string>> islands;
    size_t text = 0, at = 0;
    for (int count : counts) {
      std::vector<uint64_t> mine(lengths.begin() + text, lengths.begin() + text + count);
      islands.push_back(split(all.substr(at), mine));
      for (uint64_t length : mine) at += length;
      text += count;
    }
    return islands;
  }

  static int64_t total(const std::vector<int>& counts) {
    int64_t sum = 0;
    for (int count : counts) sum += count;
    return sum;
  }

  static std::vector<int> offsetsOf(const std::vector<int>& counts) {
    std::vector<int> offsets;
    int64_t at = 0;
    for (int count : counts) {
      offsets.push_back(countOf(static_cast<size_t>(at)));
      at += count;
    }
    return offsets;
  }

  int rank_ = 0;
  int size_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  // The help and the version need no islands: they are answered before MPI
  // starts, so that they work without mpirun too.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word != "-h" && word != "--help" && word != "--version") continue;
    evopic::IslandOptions options;
    std::string message;
    if (!evopic::parseIslandOptions(argc, argv, &options, &message) || !options.help) {
      std::cerr << message;
      return evopic::kExitUsage;
    }
    std::cout << message;
    return evopic::kExitNormal;
  }
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided);
  int status = evopic::kExitNormal;
  {
    MpiRing ring;
    evopic::IslandOptions options;
    std::string message;
    const bool usable = evopic::parseIslandOptions(argc, argv, &options, &message);
    // Islands started with other command lines agree: a usage error on one
    // is a usage error on all, rather than islands waiting for one that left.
    // The first of them says why.
    std::vector<int64_t> failed(static_cast<size_t>(ring.size()));
    failed[static_cast<size_t>(ring.rank())] = usable ? 0 : 1;
    failed = ring.sum(failed);
    const auto first = std::find(failed.begin(), failed.end(), 1);
    if (first != failed.end()) {
      if (first - failed.begin() == ring.rank()) std::cerr << message;
      status = evopic::kExitUsage;
    } else if (options.help) {
      if (ring.rank() == 0) std::cout << message;
    } else if (provided < MPI_THREAD_SERIALIZED) {
      // The run then stays on this thread, with the stack it has.
      status = evopic::runIslands(ring, options);
    } else {
      // Migrants and checkpoints read back as deep as the islands write them.
      status = evopic::runForDeepPrograms([&]() { return evopic::runIslands(ring, options); });
    }
  }
  MPI_Finalize();
  return status;
}

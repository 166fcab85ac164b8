// Islands: K ordinary runs side by side, one per process, that now and then
// send copies of their best programs to a neighbour. Island r is a plain run
// on the same parameters, seeded with the start second plus r, reading its
// target and seeding file from the current folder and writing its best files
// and its log into island-r/.
//
// The islands meet each time every one of them has admitted another N
// individuals. At a meeting they first decide together whether to stop (an
// island reached targetGoodness, the time is up, or every island is over),
// and otherwise each sends its M best programs, as text, to island r + 1 mod
// K and offers the programs it receives to its population. Every decision
// depends on counts only, never on timing, so a frozen clock gives the same
// files on every repetition.
//
// With checkpoints on, the islands write their checkpoints together at a
// meeting (after the migrants were offered): island r into
// island-r/checkpoint-0 or -1, the set the last whole one is not in, and
// then island 0 names the new set in islands.checkpoint (island_set.h), with
// what each island's checkpoint must hold (its checksum) and its log's length. A
// break at any moment leaves one whole set named there; --resume takes
// every island back to it, and the islands then end exactly as they would
// have ended without the break.
//
// Nothing here knows how the islands reach each other: an IslandRing does
// (the MPI one lives with the program's entry).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace evopic {

struct IslandOptions {
  std::string parameterFile;
  unsigned migrateEvery = 1000;  // N
  unsigned migrants = 2;         // M
  double maxSeconds = 0;         // 0: no time limit
  unsigned threads = 1;          // each island breeds on this many threads
  unsigned batch = 0;       // children a step (0: 1 on one thread, else 4 a thread, at most 32)
  bool progress = false;    // island 0 shows the progress line even off a terminal
  bool checkpoint = false;  // write checkpoint sets at meetings
  double checkpointSeconds = 600;  // at the first meeting after each; 0: at every meeting
  bool resume = false;             // go on from the set islands.checkpoint names
  std::string serveHost;           // island 0 shows every island live here; empty: no page
  int servePort = 0;
  std::string history;  // island 0's history (historyOfIsland); empty: none
  bool help = false;    // --help or --version: print the text, run nothing
};

// Reads the command line (argv[0] is the program); false, with the reason in
// *error, on a usage error. For --help and --version the text to print is in
// *error.
bool parseIslandOptions(int argc, char** argv, IslandOptions* options, std::string* error);

// How the islands reach each other. Every operation is collective: each
// island calls it at the same point, in the same order.
class IslandRing {
 public:
  virtual ~IslandRing() = default;
  virtual int rank() const = 0;
  virtual int size() const = 0;
  // Island 0's second, on every island.
  virtual uint32_t shareSecond(uint32_t second) = 0;
  // Each island's count summed over all islands, on every island.
  virtual std::vector<int64_t> sum(const std::vector<int64_t>& counts) = 0;
  // Sends texts to island rank + 1 mod size; returns those of rank - 1.
  virtual std::vector<std::string> passOn(const std::vector<std::string>& texts) = 0;
  // Every island's texts, in island order, on island 0; empty elsewhere.
  virtual std::vector<std::vector<std::string>> gather(const std::vector<std::string>& texts) = 0;
};

// What the islands decided at a meeting, from the sums of their flags.
struct MeetingDecision {
  bool targetReached = false;  // some island reached targetGoodness
  bool timeUp = false;         // some island's time is up
  bool allOver = false;        // no island can breed on
  bool stop() const { return targetReached || timeUp || allOver; }
};
MeetingDecision decideMeeting(int64_t reached, int64_t timeUp, int64_t canBreed);

// The island's folder: island-r.
std::string islandFolder(int rank);

// The line an island's log gets for a meeting at which it offered migrants.
std::string migrantsLine(unsigned admitted, size_t offered);

// One island's end, as island 0 reports it.
struct IslandEnd {
  double bestGoodness = 0;
  unsigned created = 0;
};
// The island with the highest best goodness (the lowest number of equals).
// REQUIRES: ends is not empty.
size_t overallBest(const std::vector<IslandEnd>& ends);
// Island 0's lines about every island's end and the overall best.
std::string endLines(const std::vector<IslandEnd>& ends);

// Island r's checkpoint file in a set.
std::string islandCheckpointFile(int rank, unsigned set);

// Runs this process's island to its end; the exit status: 0 when every
// island ended normally, 1 when some island could not start (island 0 names
// the cause on standard error).
int runIslands(IslandRing& ring, const IslandOptions& options);

}  // namespace evopic

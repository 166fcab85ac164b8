// The islands' set file, islands.checkpoint: it names the islands' last
// whole checkpoint set. It holds the shape of the islands it was written by
// (their number, --migrate-every and --migrants), the set (0 or 1: each
// island's checkpoint is island-r/checkpoint-SET), and for each island what
// its checkpoint and log must be to go on from it. Text, a field a line,
// ending with the checkpoints' checksum line (run/checkpoint.h):
//
//   evopic islands checkpoint
//   version 1
//   islands K
//   migrate-every N
//   migrants M
//   set S
//   island R CHECKSUM LOG_BYTES ADMITTED OFFERED    K lines, in island order
//   checksum HEX
//
// Only island 0 writes it, once every island has written its part of a set;
// the islands' logic (islands.h) decides when. Nothing here owns anything
// beyond its own values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace evopic {

constexpr const char* kIslandSetFile = "islands.checkpoint";

struct IslandMark {
  std::string checksum;               // the digits of the island checkpoint's checksum line
  int64_t logBytes = 0;               // the island's log length at the checkpoint
  int64_t admitted = 0, offered = 0;  // migrants so far
};

struct IslandSet {
  unsigned migrateEvery = 0, migrants = 0;
  unsigned set = 0;
  std::vector<IslandMark> islands;  // one per island, in island order
};

// The set file's bytes.
std::string formatIslandSet(const IslandSet& set);
// Reads a set file's bytes; false, with *err naming the damage, when they
// are not a whole set file of this version.
bool parseIslandSet(const std::string& bytes, IslandSet* set, std::string* err);

}  // namespace evopic

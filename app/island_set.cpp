/*
 * Turns an IslandSet into text with a checksum and back, without touching a file. The words and
 * their order in formatIslandSet are what parseIslandSet demands, so a change to one needs the
 * same change in the other. Parsing checks the first line, the checksum, the version and then the
 * fields, and stops with an error at the first that fails.
 */
#include "app/island_set.h"

#include <cstring>
#include <sstream>

#include "run/checkpoint.h"

namespace evopic {
namespace {

constexpr const char* kSetMagic = "evopic islands checkpoint";
constexpr const char* kSetVersion = "version 1";

}  // namespace

std::string formatIslandSet(const IslandSet& set) {
  std::ostringstream out;
  out << kSetMagic << '\n' << kSetVersion << '\n';
  out << "islands " << set.islands.size() << '\n';
  out << "migrate-every " << set.migrateEvery << '\n';
  out << "migrants " << set.migrants << '\n';
  out << "set " << set.set << '\n';
  for (size_t r = 0; r < set.islands.size(); ++r) {
    const IslandMark& mark = set.islands[r];
    out << "island " << r << ' ' << mark.checksum << ' ' << mark.logBytes << ' ' << mark.admitted
        << ' ' << mark.offered << '\n';
  }
  return withChecksum(out.str());
}

bool parseIslandSet(const std::string& bytes, IslandSet* set, std::string* err) {
  if (bytes.compare(0, std::strlen(kSetMagic), kSetMagic) != 0) {
    *err = std::string("not an islands checkpoint (its first line is not \"") + kSetMagic + "\")";
    return false;
  }
  // Checked before the version and the fields, so a file cut short is reported as such and not as
  // a wrong field.
  if (checkChecksumLine(bytes) != ChecksumLine::kMatches) {
    *err = "truncated or corrupted (its checksum does not match its contents)";
    return false;
  }
  std::istringstream in(withoutChecksum(bytes));
  std::string magic, version, word;
  std::getline(in, magic);
  std::getline(in, version);
  if (version != kSetVersion) {
    *err = "made by another format version (" + version + "; this evopic-islands reads " +
           kSetVersion + ")";
    return false;
  }
  size_t islands = 0;
  // The chain stops at the first word or number that does not fit; *set may then be half filled,
  // so it counts only when true is returned.
  const bool head = (in >> word) && word == "islands" && (in >> islands) && islands > 0 &&
                    islands <= (1u << 20) && (in >> word) && word == "migrate-every" &&
                    (in >> set->migrateEvery) && (in >> word) && word == "migrants" &&
                    (in >> set->migrants) && (in >> word) && word == "set" && (in >> set->set) &&
                    set->set <= 1;
  set->islands.clear();
  for (size_t r = 0; head && r < islands; ++r) {
    IslandMark mark;
    size_t number = 0;
    uint64_t checksum = 0;
    if (!((in >> word) && word == "island" && (in >> number) && number == r &&
          (in >> mark.checksum) && checksumValue(mark.checksum, &checksum) &&
          (in >> mark.logBytes) && mark.logBytes >= 0 && (in >> mark.admitted >> mark.offered))) {
      break;
    }
    set->islands.push_back(mark);
  }
  // A bad island line ends the loop early: of 4 islands with the line of island 2 damaged, only 2
  // marks are there. Text after the last island is refused too.
  if (!head || set->islands.size() != islands || (in >> word)) {
    *err = "damaged (a field cannot be read)";
    return false;
  }
  return true;
}

}  // namespace evopic

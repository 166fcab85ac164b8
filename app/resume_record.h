// ResumeRecord: what a run started from a picture (evopic --target) keeps in
// its folder beside run.toml, so that evopic --resume DIR goes on with the
// run as it would have gone on without the break: the run's own options as
// they were given (its history, time budget, RMSE stop, live view), what the
// picture was made into (the working copy and the picture itself, with
// their sizes), and how much of the time budget the run had spent when it
// wrote its newest checkpoint. The parameters themselves stay in run.par.
//
// The file is TOML that evopic writes and reads alone; a plain value type,
// owning nothing beyond its own values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace evopic {

struct ResumeRecord {
  // The run's own options as words, as the repeat command shows them (the
  // files they name outside the folder absolute).
  std::vector<std::string> options;
  std::string target;        // the picture as given
  std::string targetName;    // the picture the run works on, in the folder
  std::string originalName;  // the picture itself beside a working copy; empty at full size
  uint32_t fullWidth = 0, fullHeight = 0;
  uint32_t workingWidth = 0, workingHeight = 0;
  // The time budget spent up to the newest checkpoint, which was taken after
  // spentIndividuals individuals; hasSpent false before any checkpoint.
  bool hasSpent = false;
  uint32_t spentIndividuals = 0;
  double spentSeconds = 0;
  double spentCpuSeconds = 0;
};

// The record's file in the run's folder.
inline constexpr const char* kResumeRecordFile = "options.toml";

// The file's text for record.
std::string formatResumeRecord(const ResumeRecord& record);
// Reads a record's text (source names it in messages); false, with *error
// ("SOURCE:LINE: ..." or "SOURCE: KEY ..."), when it is no record.
bool parseResumeRecord(const std::string& text, const std::string& source, ResumeRecord* record,
                       std::string* error);

// The option words of words grouped into options: each option word
// (starting with "--") with the value words that follow it.
std::vector<std::vector<std::string>> groupOptions(const std::vector<std::string>& words);
// The options of recorded with those of given in place of the recorded
// ones of the same name, and the given ones the record lacks after them.
std::vector<std::string> mergeOptions(const std::vector<std::string>& recorded,
                                      const std::vector<std::string>& given);

}  // namespace evopic

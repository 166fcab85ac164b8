// What a program entry does around one run besides running it: reading and
// checking the parameter file before the run is built, and the note that
// tells the person who started a run why it ended. Shared by
// evopic and evopic-islands, which both print these texts on standard error
// after their own name.
#pragma once

#include <string>

#include "config/log.h"
#include "config/parameter.h"
#include "run/budget.h"

class Environment;

namespace evopic {

// Reads the parameter file at path into *parameters (the reader writes its
// line to log) and checks the fitness weights and the stop conditions.
// False, with the reason in *error, when no run can start from it. A picture
// given as the parameter file is refused before anything reaches the log.
bool readRunParameters(const char* path, Parameter* parameters, Log& log, std::string* error);

// Why the run could not write its best files where the parameters name them
// (a folder that is missing or takes no new file, a name that is a folder),
// in a sentence that names the file and the parameter; empty when it can.
// A full disk shows only when the run writes.
std::string checkBestFiles(const Parameter& parameters);

// The cores the process may run on (its affinity mask), at least 1: the
// threads a run breeds on unless --threads says otherwise.
unsigned availableCores();
// The batch a run on threads threads breeds unless --batch says otherwise:
// 1 on one thread (the one-at-a-time run), else kBatchPerThread children a
// thread, at most kLargestDefaultBatch: a larger batch loses more likeness
// per individual than more threads win (docs/tuning.md has the
// measurements behind both).
inline constexpr unsigned kBatchPerThread = 4;
inline constexpr unsigned kLargestDefaultBatch = 32;
unsigned defaultBatch(unsigned threads);
// The most threads and the largest batch a run takes: a batch holds a copy
// of a program for each of its children until they are offered, so its
// size bounds the memory a batch needs (past a few children a thread,
// larger batches only lose likeness).
inline constexpr unsigned kMostThreads = 4096;
inline constexpr unsigned kMostBatch = 256;

// "time budget reached after N individuals (S s, C s of CPU time)".
std::string budgetNote(unsigned created, const RunBudget& budget);

// Why a run that no signal broke off ended, in one sentence: its time
// budget, the RMSE stop (at most stopAtRmse), maxIndividuals,
// targetGoodness, or nothing to breed with (no operator that can be drawn,
// an empty population).
std::string endNote(const Environment& run, const RunBudget& budget, double stopAtRmse);

}  // namespace evopic

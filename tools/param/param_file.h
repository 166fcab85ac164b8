// A TOML parameter file as the tools read it (config/parameter_toml.h reads
// the text), and the warnings the parameter tool gives about a record the
// run accepts but that does not do what it seems to.
#pragma once

#include <string>
#include <vector>

#include "config/parameter.h"
#include "config/starter_options.h"

// Fills p (and *starters, when given) from the TOML file at path; keys left
// out stay 0, false or empty. On refusal returns false with a message naming
// the file, line and key, or why the file cannot be read or is no TOML (a
// binary parameter file, other binary data, more than kLargestToml bytes).
bool parameterFromTomlFile(const std::string& path, Parameter& p, std::string& error,
                           StarterOptions* starters = nullptr);

// What a record the run accepts does otherwise than it seems to, one sentence
// each: operation weights that do not sum to 1 (and the operators that then
// never run or run less than written), a target the run does not read, a best
// picture it does not write. Empty when there is nothing to say.
std::vector<std::string> parameterWarnings(const Parameter& p);

// The text form of a parameter file for people: TOML whose keys are the names
// of the parameter table (populationSize = 200, operationWeight = [...], ...).
// Reading refuses anything the binary file could not hold exactly as written;
// writing prints every double in its shortest exact form, so text -> file ->
// text -> file gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "config/parameter.h"

// Fills p from the TOML file at path; keys left out stay 0, false or empty.
// On refusal returns false with a message naming the file, line and key.
bool parameterFromTomlFile(const std::string& path, Parameter& p, std::string& error);
// The same for TOML text; source names it in messages.
bool parameterFromTomlText(const std::string& text, const std::string& source, Parameter& p,
                           std::string& error);

// Every named entry of p as TOML. commented adds each entry's meaning (and
// the operator of each weight) for a file meant to be edited.
std::string parameterToToml(const Parameter& p, bool commented);

// A commented TOML file with a sensible value for every entry.
std::string parameterTemplate();

// What operator k (below Parameter::kOperations) does, in a few words.
const char* operatorDescription(unsigned k);

// What a record the run accepts does otherwise than it seems to, one sentence
// each: operation weights that do not sum to 1 (and the operators that then
// never run or run less than written), a target the run does not read, a best
// picture it does not write. Empty when there is nothing to say.
std::vector<std::string> parameterWarnings(const Parameter& p);

// The text form of a parameter file for people: TOML whose keys are the names
// of the parameter table (populationSize = 200, operationWeight = [...], ...).
// Reading refuses anything the binary file could not hold exactly as written;
// writing prints every double in its shortest exact form, so text -> file ->
// text -> file gives the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "config/parameter.h"
#include "config/starter_options.h"

// Fills p from TOML text; keys left out stay 0, false or empty. On refusal
// returns false with a message naming source, the line and the key. The
// starter programs the text names (its starters table, which the binary file
// does not hold) go to *starters when it is given; they are checked either
// way.
bool parameterFromTomlText(const std::string& text, const std::string& source, Parameter& p,
                           std::string& error, StarterOptions* starters = nullptr);

// The most a TOML parameter file may hold: far more than every parameter
// with a comment each.
constexpr size_t kLargestToml = size_t{1} << 20;

// Sets the one entry setting names, "NAME=VALUE" with VALUE as TOML writes
// it (a file name may go without its quotes), over what p and *starters
// hold; the checks are those of a TOML file. False, with the reason in error
// and nothing changed, when the name is unknown or the value unusable.
bool applyParameterSetting(const std::string& setting, Parameter& p, StarterOptions* starters,
                           std::string& error);

// The starters table as one TOML line, "starters = { ... }"; empty when
// options ask for no program.
std::string startersToToml(const StarterOptions& options);

// Every named entry of p as TOML. commented adds each entry's meaning, and
// to weight k of operationWeight the note operatorNotes[k] (what operator k
// does; the run's operator table has them), for a file meant to be edited.
std::string parameterToToml(const Parameter& p, bool commented,
                            const std::vector<std::string>& operatorNotes = {});

// A commented TOML file with a sensible value for every entry, the operator
// weights noted as in parameterToToml.
std::string parameterTemplate(const std::vector<std::string>& operatorNotes);

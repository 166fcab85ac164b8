// The population: admission (duplicates refused, running sums, best files,
// elite list), erasure in inverse proportion to goodness with the elite
// spared, and selection in proportion to goodness.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "picture/atomic_file.h"
#include "picture/quality.h"
#include "run/Environment.h"
#include "run/best_line.h"

namespace {

// The first individual after whose weight the remainder r reaches 0 or less;
// when rounding leaves r above 0 after the whole walk, the last individual.
// REQUIRES: population is not empty.
template <typename Weight>
size_t walkTo(const std::vector<Individual*>& population, long double r, Weight weight) {
  for (size_t i = 0; i < population.size(); ++i) {
    r -= weight(*population[i]);
    if (r <= 0) return i;
  }
  return population.size() - 1;
}

}  // namespace

bool Environment::insertIndividual(Individual* individual) {
  return insertMeasured(individual, nullptr);
}

bool Environment::insertMeasured(Individual* individual, const Score* fresh) {
  const double g = individual->goodness;
  if (parameters_.traceInsert()) {
    std::cout << "insertIndividual  " << individual->ident << " good: " << g
              << " idv : " << textOf(*individual->program) << '\n';
  }
  if (parameters_.traceCounter()) std::cout << creationCounter << '\n';

  if (isDuplicate(*individual->program)) return false;
  admit(individual, fresh);
  return true;
}

bool Environment::isDuplicate(const PicturObject& program) const {
  // Programs of different digests are never equal; the digest 0 tells nothing.
  const uint64_t digest = program.getCounts().digest;
  for (const Individual* member : population) {
    if (digest != 0 && member->digest != 0 && member->digest != digest) continue;
    if (member->program->equalValue(&program)) return true;
  }
  return false;
}

void Environment::admit(Individual* individual, const Score* fresh) {
  const double g = individual->goodness;
  individual->digest = individual->program->getCounts().digest;
  if (fresh && fresh->drawn) {
    individual->distance = fresh->distance;
    individual->distanceKnown = true;
  }
  population.push_back(individual);
  goodnessSum += g;
  inverseGoodnessSum += 1 / g;
  if (g > bestGoodness) {
    bestGoodness = g;
    // The best files need the whole drawing on the canvas.
    const Score score =
        fresh && fresh->wholeCanvas ? *fresh : scorer_.score(*individual->program);
    writeBestFiles(*individual, score);
    measureBestRmse(score);
  }
  updateEliteList(g);
}

void Environment::updateEliteList(double g) {
  const double eliteCount = parameters_.eliteCount();
  if (!(eliteCount >= 1)) return;
  if (eliteList.size() > 1) {
    if (g <= eliteList.front()) return;
    // A full list gives up its smallest values to make room; the threshold
    // (the first value) therefore never falls.
    while (static_cast<double>(eliteList.size() - 1) > eliteCount && g > eliteList.front()) {
      eliteList.erase(eliteList.begin());
    }
  }
  eliteList.insert(std::upper_bound(eliteList.begin(), eliteList.end(), g), g);
}

std::string Environment::outputPath(const char* name) const {
  if (outputFolder_.empty() || *name == '/') return name;
  return outputFolder_ + "/" + name;
}

void Environment::writeBestFiles(const Individual& individual, const Score& score) {
  const std::string picturePath = outputPath(parameters_.bestPictureFile());
  const char* pictureFile = picturePath.c_str();
  // A program over the time limit was not drawn, and its picture is not written.
  if (score.drawn) {
    if (*parameters_.bestPictureFile() == '\0') {
      if (!warnedBestPicture_) {
        warn("no best picture file is named; best pictures are not written");
        warnedBestPicture_ = true;
      }
    } else if (!scorer_.canvas().store(pictureFile) && !warnedBestPicture_) {
      warn(std::string("cannot write the best picture file ") + pictureFile);
      warnedBestPicture_ = true;
    }
  }

  const std::string programPath = outputPath(parameters_.bestProgramFile());
  const char* programFile = programPath.c_str();
  if (*parameters_.bestProgramFile() == '\0') {
    if (!warnedBestProgram_) {
      warn("no best program file is named; best programs are not written");
      warnedBestProgram_ = true;
    }
    return;
  }
  // The line is built whole first: appended with one write, or put in place
  // of the old file at once, so a reader never meets half a line.
  const std::string line =
      formatBestLine(textOf(*individual.program), individual.goodness, score, individual.ident);
  const bool written = parameters_.appendBestProgram() ? evopic::appendLine(programFile, line)
                                                       : evopic::replaceFile(programFile, line);
  if (!written && !warnedBestProgram_) {
    warn(std::string("cannot write the best program file ") + programFile);
    warnedBestProgram_ = true;
  }
}

void Environment::measureBestRmse(const Score& score) {
  // A program over the time limit has no picture; the canvas holds the drawing
  // of one that was drawn.
  if (rmseStop_ < 0 || !score.drawn) return;
  bestRmse_ = rmseOf(scorer_.target(), scorer_.canvas());
}

bool Environment::isErasable(double goodness) const {
  return parameters_.eliteCount() == 0 || eliteList.empty() || goodness <= eliteList.front();
}

void Environment::eraseIndividual() {
  const unsigned populationSize = parameters_.populationSize();
  if (parameters_.traceErase()) {
    std::cout << "erase individual  best good : " << bestGoodness
              << " noi: " << getNumberOfIndividuals() << " >? " << populationSize << '\n';
  }
  while (population.size() > populationSize) {
    // When the elite protects everyone, drawing again could never end.
    if (std::none_of(population.begin(), population.end(),
                     [this](const Individual* i) { return isErasable(i->goodness); })) {
      return;
    }
    const size_t k = walkTo(population, getRandom(inverseGoodnessSum),
                            [](const Individual& i) { return 1 / i.goodness; });
    Individual* candidate = population[k];
    if (!isErasable(candidate->goodness)) continue;

    goodnessSum -= candidate->goodness;
    inverseGoodnessSum -= 1 / candidate->goodness;
    if (parameters_.traceErase()) {
      std::cout << " idv : " << textOf(*candidate->program) << '\n'
                << " idv ident : " << candidate->ident << '\n';
    }
    population.erase(population.begin() + static_cast<std::ptrdiff_t>(k));
    destroyIndividual(candidate);
  }
}

unsigned Environment::getNumberOfIndividuals() const {
  return static_cast<unsigned>(population.size());
}

Individual* Environment::selectIndividual() {
  if (population.empty()) return nullptr;
  const size_t k =
      walkTo(population, getRandom(goodnessSum), [](const Individual& i) { return i.goodness; });
  return population[k];
}

std::vector<std::string> Environment::bestTexts(unsigned count) const {
  std::vector<const Individual*> ranked(population.begin(), population.end());
  const size_t n = std::min<size_t>(count, ranked.size());
  std::stable_sort(ranked.begin(), ranked.end(), [](const Individual* a, const Individual* b) {
    return a->goodness > b->goodness;
  });
  std::vector<std::string> texts;
  for (size_t i = 0; i < n; ++i) texts.push_back(textOf(*ranked[i]->program));
  return texts;
}

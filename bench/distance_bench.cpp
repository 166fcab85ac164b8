// The picture distance after k cells were drawn on an empty canvas, for
// square targets of 10 x 10 to 1000 x 1000 cells and k = 10, 100.
//
//   drawn:      distanceTo, which follows the cells drawn since the canvas was
//               made empty (the target's distance to the empty canvas is
//               cached once, as in a run, where the target never changes)
//   walk:       distanceToByWalk, the walk over every cell of the target
//   evaluation: what one fitness evaluation does with the picture: clear the
//               canvas, draw the k cells, take the distance
//
// After the table a summary prints, from the same run, the time ratio of the
// largest to the smallest target (the goal is below 2: the cost should follow
// what was drawn, not the picture size) and of the walk to the drawn path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "picture/PicturMatrix.h"

namespace {

const uint32_t kSides[] = {10, 32, 100, 316, 1000};
const uint32_t kDraws[] = {10, 100};
const char* const kPaths[] = {"drawn", "walk", "evaluation"};

// A target filled with random 8-bit colours, made once per side.
const PicturMatrix& targetOfSide(uint32_t side) {
  static std::map<uint32_t, std::unique_ptr<PicturMatrix>> targets;
  std::unique_ptr<PicturMatrix>& target = targets[side];
  if (!target) {
    const uint32_t lengths[4] = {side, side, 1, 1};
    const unsigned limits[3] = {256, 256, 256};
    target = std::make_unique<PicturMatrix>(lengths, 3, limits);
    std::mt19937 random(side);
    Color color(3);
    for (uint32_t r = 0; r < side; ++r) {
      for (uint32_t c = 0; c < side; ++c) {
        for (unsigned m = 1; m <= 3; ++m) color.setValueToValue(m, random() % 256);
        const uint32_t position[4] = {r, c, 0, 0};
        target->setColorOnPosition(position, color);
      }
    }
  }
  return *target;
}

struct Stroke {
  uint32_t position[4];
  Color color;
};

std::vector<Stroke> randomStrokes(uint32_t side, uint32_t k) {
  std::mt19937 random(side * 1000 + k);
  std::vector<Stroke> strokes(k);
  for (Stroke& stroke : strokes) {
    stroke.position[0] = random() % side;
    stroke.position[1] = random() % side;
    stroke.position[2] = stroke.position[3] = 0;
    for (unsigned m = 1; m <= 3; ++m) stroke.color.setValueToValue(m, random() % 256);
  }
  return strokes;
}

void draw(PicturMatrix* canvas, const std::vector<Stroke>& strokes) {
  for (const Stroke& stroke : strokes) canvas->setColorOnPosition(stroke.position, stroke.color);
}

void BM_Distance(benchmark::State& state, int path, uint32_t side, uint32_t k) {
  const PicturMatrix& target = targetOfSide(side);
  PicturMatrix canvas(target, false);
  const std::vector<Stroke> strokes = randomStrokes(side, k);
  draw(&canvas, strokes);
  benchmark::DoNotOptimize(target.distanceTo(canvas));  // fills the target's cache
  for (auto _ : state) {
    switch (path) {
      case 0:
        benchmark::DoNotOptimize(target.distanceTo(canvas));
        break;
      case 1:
        benchmark::DoNotOptimize(target.distanceToByWalk(canvas));
        break;
      default:
        canvas.clear();
        draw(&canvas, strokes);
        benchmark::DoNotOptimize(target.distanceTo(canvas));
    }
  }
  state.counters["cells"] = static_cast<double>(side) * side;
}

std::string nameOf(int path, uint32_t side, uint32_t k) {
  return std::string("BM_Distance/") + kPaths[path] + "/side:" + std::to_string(side) +
         "/k:" + std::to_string(k);
}

// Keeps the CPU time per iteration of every run for the summary (CPU time,
// because the machine may be shared while the benchmark runs).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Time of a over time of b, or a negative number when either did not run.
  double ratio(const std::string& a, const std::string& b) const {
    auto x = times_.find(a);
    auto y = times_.find(b);
    if (x == times_.end() || y == times_.end() || y->second <= 0) return -1;
    return x->second / y->second;
  }

 private:
  std::map<std::string, double> times_;
};

void printSummary(const RatioReporter& reporter) {
  const uint32_t smallest = kSides[0];
  const uint32_t largest = kSides[std::size(kSides) - 1];
  std::printf("\nSummary (ratios of CPU time per iteration, measured in this run)\n");
  for (uint32_t k : kDraws) {
    for (int path : {0, 2}) {
      const double r = reporter.ratio(nameOf(path, largest, k), nameOf(path, smallest, k));
      if (r >= 0) {
        std::printf("  %-10s k=%-3u %ux%u / %ux%u target: %8.2f  (goal < 2: %s)\n", kPaths[path], k,
                    largest, largest, smallest, smallest, r, r < 2 ? "met" : "missed");
      }
    }
    for (uint32_t side : kSides) {
      const double r = reporter.ratio(nameOf(1, side, k), nameOf(0, side, k));
      if (r >= 0) {
        std::printf("  walk / drawn k=%-3u %4ux%-4u target: %10.1f\n", k, side, side, r);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (uint32_t side : kSides) {
    for (uint32_t k : kDraws) {
      for (int path = 0; path < 3; ++path) {
        benchmark::RegisterBenchmark(nameOf(path, side, k).c_str(), BM_Distance, path, side, k);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printSummary(reporter);
  benchmark::Shutdown();
  return 0;
}

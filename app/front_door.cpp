#include "app/front_door.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "app/progress.h"
#include "app/run_setup.h"
#include "config/exit_status.h"
#include "config/parameter_toml.h"
#include "picture/PicturMatrix.h"
#include "picture/atomic_file.h"
#include "picture/named_file.h"
#include "picture/quality.h"
#include "picture/resample.h"
#include "picture/rgb_picture.h"
#include "starters/starters.h"

namespace fs = std::filesystem;

namespace evopic {

namespace {

constexpr const char* kDefaultPreset = "paint";
constexpr const char* kBestProgram = "best.txt";
#ifdef EVOPIC_HAVE_PNG
constexpr const char* kBestPicture = "best.png";
constexpr const char* kBestFullPicture = "best-full.png";
constexpr const char* kLosslessExtension = ".png";
#else
constexpr const char* kBestPicture = "best.bmp";
constexpr const char* kBestFullPicture = "best-full.bmp";
constexpr const char* kLosslessExtension = ".bmp";
#endif
// The picture itself, beside the smaller copy a run works on: target-full.EXT.
constexpr const char* kOriginalStem = "target-full";
// The largest record a folder's options.toml may be: it holds a few names.
constexpr uint64_t kLargestRecord = uint64_t{1} << 20;
// The largest count of individuals the counter reaches: a stop at it is the
// counter's end, not one a run is cut short by.
constexpr double kCounterEnd = 4294967295.0;

// The options that bound a run by themselves.
constexpr const char* kBoundingOptions[] = {"--max-seconds", "--max-cpu-seconds", "--stop-at-rmse"};

// The entries the front door sets itself; --set may not change them.
constexpr const char* kOwnEntries[] = {"targetPictureFile", "seedProgramFile",
                                       "storedProgramSeeds"};

// The front door's own options, each with a value.
constexpr const char* kTargetOption = "--target";
constexpr const char* kPresetOption = "--preset";
constexpr const char* kOutOption = "--out";
constexpr const char* kSeedOption = "--seed";
constexpr const char* kSetOption = "--set";
constexpr const char* kWorkingSizeOption = "--working-size";

// The folder this program's file lies in, from the kernel's link; empty when
// it cannot be read.
fs::path executableFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return fs::path(std::string(buffer, static_cast<size_t>(length))).parent_path();
}

// Where presets are looked for: the installed share/evopic/ beside bin/,
// then, for a program run from its build folder, the source tree's examples.
std::vector<fs::path> presetFolders() {
  std::vector<fs::path> folders;
  const fs::path bin = executableFolder();
  if (bin.empty()) return folders;
  folders.push_back(bin.parent_path() / "share" / "evopic");
#ifdef EVOPIC_SOURCE_DIR
  std::error_code ignored;
  if (fs::exists(bin / "CMakeCache.txt", ignored)) {
    folders.push_back(fs::path(EVOPIC_SOURCE_DIR) / "examples");
  }
#endif
  return folders;
}

// The older example settings, which the benchmarks, the soak and the golden
// test run: they lie beside the presets and still run by name, but are no
// preset to offer a new user.
constexpr const char* kNoPreset = "demo";

// The preset names found in the preset folders, for the message that
// refuses an unknown one.
std::string knownPresets() {
  std::set<std::string> names;
  for (const fs::path& folder : presetFolders()) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().stem().string();
      if (entry.path().extension() == ".toml" && name != kNoPreset) names.insert(name);
    }
  }
  if (names.empty()) return "none was found beside the program";
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? " " : ", ") + name;
  return "the presets are" + list;
}

// A name for a preset looked up among the presets, not a file.
bool isPresetName(const std::string& preset) {
  for (char c : preset) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  }
  return !preset.empty();
}

// A whole number from 1 to 2^32 - 1.
bool parseSeed(const std::string& text, uint32_t* seed) {
  if (text.empty() || text.size() > 10 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const unsigned long long value = std::stoull(text);
  if (value == 0 || value > UINT32_MAX) return false;
  *seed = static_cast<uint32_t>(value);
  return true;
}

// "full" or 0 (the picture's own size: 0), or a whole number of pixels from
// the smallest working size on.
bool parseWorkingSize(const std::string& text, uint32_t smallest, uint32_t* size) {
  if (text == "full") {
    *size = 0;
    return true;
  }
  if (text.empty() || text.size() > 6 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const uint32_t value = static_cast<uint32_t>(std::stoul(text));
  if (value != 0 && value < smallest) return false;
  *size = value;
  return true;
}

// "1500 x 1000"
std::string lengthsText(uint32_t width, uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// The extension of a picture's name in lower case, with its dot.
std::string lowerExtension(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// "PREFIX-20261215-221800" for the local time of when.
std::string timedName(const std::string& prefix, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return prefix + "-" + stamp;
}

// The text of a file for a comment line: line ends and other control
// characters would end the comment.
std::string commentText(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

bool writeFile(const fs::path& path, const std::string& content, std::string* error) {
  if (replaceFile(path.string(), content)) return true;
  *error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return false;
}

// Files named relative to where evopic was started, for use after the move
// into the run's folder; the name as given when that fails.
std::string absoluteName(const std::string& name) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(name, ec);
  return ec ? name : absolute.string();
}

}  // namespace

FrontDoor::FrontDoor() = default;
FrontDoor::~FrontDoor() = default;

bool FrontDoor::wanted(int argc, char** argv) {
  bool resumesFolder = false, parameterFile = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i], value;
    if (word == kTargetOption || word.rfind(std::string(kTargetOption) + "=", 0) == 0) {
      return true;
    }
    if (word.empty() || word[0] != '-') {
      parameterFile = true;
      continue;
    }
    // An option's value is the next word, as the option readers take it.
    const size_t equals = word.find('=');
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
      word.resize(equals);
    } else if (i + 1 < argc && argv[i + 1][0] != '-') {
      value = argv[++i];
    }
    std::error_code ec;
    if (word == "--resume" && !value.empty() && fs::is_directory(value, ec)) resumesFolder = true;
  }
  return resumesFolder && !parameterFile;
}

// The command line split into the front door's options and the run's own.
struct FrontDoor::CommandLine {
  std::string preset = kDefaultPreset;
  std::string seedText, resumeFile, resumeFolder, helpFlag, workingSizeText;
  bool presetGiven = false, seedGiven = false, workingSizeGiven = false;
  std::vector<std::string> settings;
};

bool FrontDoor::readCommandLine(int argc, char** argv, CommandLine* line, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i], value;
    const size_t equals = word.find('=');
    const bool inlineValue = word.rfind("--", 0) == 0 && equals != std::string::npos;
    if (inlineValue) {
      value = word.substr(equals + 1);
      word.resize(equals);
    }
    const bool own = word == kTargetOption || word == kPresetOption || word == kOutOption ||
                     word == kSeedOption || word == kSetOption || word == kWorkingSizeOption;
    if (own) {
      if (!inlineValue && i + 1 >= argc) {
        *error = word + " needs a value";
        return false;
      }
      if (!inlineValue) value = argv[++i];
      if (word == kTargetOption) target_ = value;
      if (word == kOutOption) folder_ = value;
      if (word == kSetOption) line->settings.push_back(value);
      if (word == kPresetOption) {
        line->preset = value;
        line->presetGiven = true;
      }
      if (word == kSeedOption) {
        line->seedText = value;
        line->seedGiven = true;
      }
      if (word == kWorkingSizeOption) {
        line->workingSizeText = value;
        line->workingSizeGiven = true;
      }
      continue;
    }
    if (word == "-h" || word == "--help" || word == "--version") {
      line->helpFlag = word;
      continue;
    }
    if (word.empty() || word[0] != '-') {
      *error = "--target makes the parameter file itself; \"" + word +
               "\" cannot be a parameter file too (give one or the other)";
      return false;
    }
    // The run's own options: each takes a value, either after '=' or as the
    // next word. Files they name stay where the user meant them.
    if (!inlineValue && i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
    if (word == "--resume") {
      // A folder, named as given for the lines printed at the end, or a
      // checkpoint.
      resuming_ = true;
      std::error_code ec;
      if (!value.empty() && fs::is_directory(value, ec)) {
        line->resumeFolder = value;
      } else if (!value.empty()) {
        line->resumeFile = absoluteName(value);
      }
      continue;
    }
    if (word == "--checkpoint" && !value.empty()) value = absoluteName(value);
    runOptions_.push_back(word);
    if (inlineValue || !value.empty()) runOptions_.push_back(value);
  }
  return true;
}

bool FrontDoor::open(int argc, char** argv, std::string* error) {
  program_ = argv[0];
  // After the move into the folder a relative name no longer leads to the
  // program.
  if (program_.find('/') != std::string::npos) program_ = absoluteName(program_);
  CommandLine line;
  if (!readCommandLine(argc, argv, &line, error)) return false;
  if (!line.helpFlag.empty()) {
    decideRunOptions(line);
    return true;
  }
  if (resuming_) {
    if (!openResumed(line, error)) return false;
    decideRunOptions(line);
    opened_ = true;
    return true;
  }
  decideRunOptions(line);
  if (target_.empty()) {
    *error = "--target needs a picture";
    return false;
  }
  if (line.seedGiven && !parseSeed(line.seedText, &seed_)) {
    *error = "--seed needs a whole number from 1 to 4294967295, not \"" + line.seedText + "\"";
    return false;
  }
  if (line.workingSizeGiven &&
      !parseWorkingSize(line.workingSizeText, kSmallestWorkingSize, &workingSize_)) {
    *error = "--working-size needs the longer side to run at in pixels (a whole number from " +
             std::to_string(kSmallestWorkingSize) +
             "), or full (or 0) to run at the picture's own size; not \"" + line.workingSizeText +
             "\"";
    return false;
  }
  startTime_ = std::time(nullptr);
  PicturMatrix target;
  if (!readPreset(line.preset, error) || !readTarget(&target, error) ||
      !decideParameters(line.settings, working_ ? *working_ : target, error)) {
    return false;
  }
  if (folder_.empty()) {
    // Named after the picture and the start time; a second run in the same
    // second gets a number.
    const std::string base = timedName(fs::path(target_).stem().string(), startTime_);
    folder_ = base;
    std::error_code ignored;
    for (unsigned n = 2; fs::exists(folder_, ignored); ++n) {
      folder_ = base + "-" + std::to_string(n);
    }
  }
  if (!checkFolder(error)) return false;
  opened_ = true;
  return true;
}

bool FrontDoor::openResumed(const CommandLine& line, std::string* error) {
  std::error_code ec;
  if (!line.resumeFolder.empty()) {
    if (!folder_.empty() && !fs::equivalent(folder_, line.resumeFolder, ec)) {
      *error = "--resume " + line.resumeFolder + " and --out " + folder_ +
               " name two folders; give the run's folder once";
      return false;
    }
    folder_ = line.resumeFolder;
  }
  if (folder_.empty() || !fs::exists(fs::path(folder_) / kParameterFile, ec)) {
    *error = "--resume goes on with the run in the folder it names (or --out names), and " +
             (folder_.empty() ? std::string("no folder is given")
                              : folder_ + " holds no " + kParameterFile);
    return false;
  }
  if (line.presetGiven || line.seedGiven || line.workingSizeGiven || !line.settings.empty()) {
    *error =
        "--resume goes on with the run as it was made; --preset, --seed, --set and "
        "--working-size cannot change it";
    return false;
  }
  const fs::path folder = folder_;
  std::string text, why;
  if (fs::exists(folder / kResumeRecordFile, ec)) {
    ResumeRecord record;
    const std::string name = (folder / kResumeRecordFile).string();
    if (!readWholeFile(name, &text, &why, kLargestRecord)) {
      *error = "cannot read " + name + ": " + why;
      return false;
    }
    if (!parseResumeRecord(text, name, &record, error)) return false;
    runOptions_ = mergeOptions(record.options, runOptions_);
    if (target_.empty()) target_ = record.target;
    targetName_ = record.targetName;
    originalName_ = record.originalName;
    fullWidth_ = record.fullWidth;
    fullHeight_ = record.fullHeight;
    workingWidth_ = record.workingWidth;
    workingHeight_ = record.workingHeight;
    hasSpent_ = record.hasSpent;
    spentIndividuals_ = record.spentIndividuals;
    spentSeconds_ = record.spentSeconds;
    spentCpuSeconds_ = record.spentCpuSeconds;
  } else if (!target_.empty()) {
    // A folder that keeps no record: a run on a smaller copy keeps the
    // picture itself beside it.
    const std::string original = kOriginalStem + lowerExtension(target_);
    if (fs::exists(folder / original, ec)) originalName_ = original;
  }
  // The folder's own parameters name the run's files.
  if (readWholeFile((folder / kParameterFile).string(), &text, &why, 2 * Parameter::kFileSize) &&
      text.size() == Parameter::kFileSize) {
    parameters_.fromBytes(reinterpret_cast<const uint8_t*>(text.data()), Parameter::kFileSize);
    if (targetName_.empty()) targetName_ = parameters_.targetPictureFile();
    if (std::string(parameters_.seedProgramFile()) == kSeedFile) {
      starterCount_ = parameters_.storedProgramSeeds();
    }
  }
  // The checkpoint: the one named, or the one the run writes.
  resumeFile_ = line.resumeFile;
  if (resumeFile_.empty()) {
    const auto options = groupOptions(runOptions_);
    for (const std::vector<std::string>& option : options) {
      if (option[0] == "--checkpoint" && option.size() == 2) resumeFile_ = option[1];
    }
  }
  const fs::path checkpoint = resumeFile_.empty() ? folder / kCheckpoint : fs::path(resumeFile_);
  if (!fs::is_regular_file(checkpoint, ec)) {
    *error = folder_ + " holds no checkpoint to go on from (" + checkpoint.string() +
             "): its run was not broken off, or could not save one";
    return false;
  }
  if (resumeFile_.empty()) resumeFile_ = kCheckpoint;
  return true;
}

bool FrontDoor::readPreset(const std::string& preset, std::string* error) {
  fs::path file = preset;
  if (isPresetName(preset)) {
    file.clear();
    for (const fs::path& folder : presetFolders()) {
      std::error_code ignored;
      if (fs::is_regular_file(folder / (preset + ".toml"), ignored)) {
        file = folder / (preset + ".toml");
        break;
      }
    }
    if (file.empty()) {
      *error = "unknown preset \"" + preset + "\"; " + knownPresets() +
               " (or give a file: --preset FILE.toml)";
      return false;
    }
  } else if (std::error_code ec; !fs::is_regular_file(file, ec)) {
    *error = "cannot read the preset " + preset + ": " +
             (fs::exists(file, ec) ? "not a file" : "no such file");
    return false;
  }
  presetFile_ = file.string();
  std::string text, why;
  if (!readWholeFile(presetFile_, &text, &why, kLargestToml)) {
    *error = "cannot read the preset " + presetFile_ + ": " + why;
    return false;
  }
  return parameterFromTomlText(text, presetFile_, parameters_, *error, &starters_);
}

bool FrontDoor::readTarget(PicturMatrix* target, std::string* error) {
  // A PNG or JPEG picture is read as 8-bit pixels and brought down from
  // those: a photograph of millions of pixels would take six times the room
  // as a PicturMatrix, and a run at the working size never needs it whole.
  std::string why;
  RgbPicture pixels;
  const bool asPixels = readsAsRgb(target_.c_str());
  const bool read = asPixels
                        ? loadRgbPicture(target_.c_str(), &pixels, &why)
                        : target->load(target_.c_str(), &why) && target->getNumberOfCells() != 0;
  if (!read) {
    *error = "cannot read the target picture " + target_ + (why.empty() ? "" : ": " + why);
    return false;
  }
  targetName_ = "target" + lowerExtension(target_);
  fullHeight_ = asPixels ? pixels.height : target->getLength(0);
  fullWidth_ = asPixels ? pixels.width : target->getLength(1);
  if (workingSize_ == 0 || std::max(fullHeight_, fullWidth_) <= workingSize_) {
    if (asPixels && !target->takePixels(pixels, &why)) {
      *error = "cannot read the target picture " + target_ + ": " + why;
      return false;
    }
    return true;
  }
  const PictureLengths lengths = fitWithin(fullHeight_, fullWidth_, workingSize_);
  if (asPixels) {
    RgbPicture copy;
    working_ = std::make_unique<PicturMatrix>();
    if (!resampled(pixels, lengths.height, lengths.width, &copy) ||
        !working_->takePixels(copy, &why)) {
      *error = "cannot read the target picture " + target_ + ": " + why;
      return false;
    }
  } else {
    working_ = resampled(*target, lengths.height, lengths.width);
    // A picture of more than two dimensions (a btx can have four) is run as
    // it is.
    if (!working_) return true;
  }
  workingHeight_ = lengths.height;
  workingWidth_ = lengths.width;
  // The copy is written without loss: a JPEG's as PNG, others in their own
  // format.
  const std::string extension = lowerExtension(target_);
  const bool lossy = PicturMatrix::formatOf(target_.c_str()) == PicturMatrix::FileFormat::kJpeg;
  targetName_ = "target" + (lossy ? std::string(kLosslessExtension) : extension);
  originalName_ = kOriginalStem + extension;
  return true;
}

bool FrontDoor::decideParameters(const std::vector<std::string>& settings,
                                 const PicturMatrix& target, std::string* error) {
  Parameter& p = parameters_;
  p.setTargetPictureFile(targetName_.c_str());
  p.setBestPictureFile(kBestPicture);
  p.setBestProgramFile(kBestProgram);
  for (const std::string& setting : settings) {
    const std::string name = setting.substr(0, setting.find('='));
    for (const char* own : kOwnEntries) {
      if (name == own) {
        *error = "--set " + setting + ": evopic --target sets " + name +
                 " itself (the target, and the starter programs the preset names)";
        return false;
      }
    }
    if (!applyParameterSetting(setting, p, &starters_, *error)) return false;
  }
  // A time budget or an RMSE stop ends the run where it is meant to end: the
  // preset's count of individuals must not end it before, unless asked for.
  const bool bounded = std::any_of(
      std::begin(kBoundingOptions), std::end(kBoundingOptions), [this](const char* option) {
        return std::find(runOptions_.begin(), runOptions_.end(), option) != runOptions_.end();
      });
  const bool countSet =
      std::any_of(settings.begin(), settings.end(), [](const std::string& setting) {
        return setting.substr(0, setting.find('=')) == "maxIndividuals";
      });
  if (bounded && !countSet && p.maxIndividuals() < kCounterEnd) {
    liftedMaxIndividuals_ = p.maxIndividuals();
    p.setMaxIndividuals(kCounterEnd);
  }
  // Without a seed the run takes the clock, as any run; recorded, the seed
  // repeats it.
  if (seed_ != 0) p.setSeed(seed_);
  if (p.seed() == 0) p.setSeed(static_cast<uint32_t>(startTime_));
  std::string refusal = p.checkFitnessWeights();
  if (refusal.empty()) refusal = p.checkStopConditions();
  if (!refusal.empty()) {
    *error = "the parameters cannot start a run: " + refusal;
    return false;
  }
  starterTexts_ = starterPrograms(target, starters_);
  starterCount_ = static_cast<uint32_t>(starterTexts_.size());
  p.setStoredProgramSeeds(starterCount_);
  p.setSeedProgramFile(starterTexts_.empty() ? "" : kSeedFile);
  return true;
}

bool FrontDoor::checkFolder(std::string* error) const {
  std::error_code ec;
  const fs::path folder = folder_;
  if (!fs::exists(folder, ec)) return true;
  if (!fs::is_directory(folder, ec)) {
    *error = "--out " + folder_ + " is not a folder";
    return false;
  }
  for (const char* name :
       {kParameterFile, kParameterText, kSeedFile, kCheckpoint, "history", kResumeRecordFile,
        parameters_.bestPictureFile(), parameters_.bestProgramFile(), targetName_.c_str(),
        originalName_.c_str(), kBestFullPicture}) {
    if (name[0] != '\0' && fs::exists(folder / name, ec)) {
      *error = folder_ + " holds another run (" + std::string(name) +
               "); give a new or empty folder with --out";
      if (fs::exists(folder / kCheckpoint, ec)) {
        *error += ", or go on with that run: " + resumeCommand();
      }
      return false;
    }
  }
  return true;
}

void FrontDoor::decideRunOptions(const CommandLine& line) {
  // Options every run from a picture gets go into runOptions_ here, so that
  // the repeat command carries them too.
  argumentTexts_ = {program_, kParameterFile};
  if (!line.helpFlag.empty()) {
    argumentTexts_.push_back(line.helpFlag);
    return;
  }
  // A run from a picture keeps a small history of its bests beside its files.
  if (std::find(runOptions_.begin(), runOptions_.end(), "--history") == runOptions_.end()) {
    runOptions_.insert(runOptions_.begin(), {"--history", kHistoryFile});
  }
  // A run from a picture breeds on every core the process may use, in
  // batches; the batch decides the run, so it is recorded with the options
  // and the repeat command and --resume give the same files on any machine.
  // A folder from before batches were recorded goes on as the
  // one-at-a-time run it was.
  if (std::find(runOptions_.begin(), runOptions_.end(), "--batch") == runOptions_.end()) {
    unsigned threads = resuming_ ? 1 : availableCores();
    const auto given = std::find(runOptions_.begin(), runOptions_.end(), "--threads");
    if (!resuming_ && given != runOptions_.end() && given + 1 != runOptions_.end()) {
      // A value the program entry refuses refuses the run there.
      const unsigned long n = std::strtoul(given[1].c_str(), nullptr, 10);
      if (n >= 1 && n <= kMostThreads) threads = static_cast<unsigned>(n);
    }
    runOptions_.insert(runOptions_.end(), {"--batch", std::to_string(defaultBatch(threads))});
  }
  argumentTexts_.insert(argumentTexts_.end(), runOptions_.begin(), runOptions_.end());
  if (resuming_) argumentTexts_.insert(argumentTexts_.end(), {"--resume", resumeFile_});
}

std::vector<char*> FrontDoor::runArguments() {
  std::vector<char*> arguments;
  for (std::string& text : argumentTexts_) arguments.push_back(text.data());
  arguments.push_back(nullptr);
  return arguments;
}

std::string FrontDoor::runToml() const {
  std::string text = "# The run in this folder, made by evopic --target from " +
                     commentText(target_) + " with the preset " + commentText(presetFile_) +
                     ".\n"
                     "# Repeat it here with: " +
                     commentText(repeatCommand()) +
                     "\n"
                     "# (evopic-param build run.toml run.par writes run.par from this file.)\n";
  if (liftedMaxIndividuals_ >= 0) {
    std::ostringstream count;
    count << liftedMaxIndividuals_;
    text += "# maxIndividuals is the counter's end, not the preset's " + count.str() +
            ": the time budget or RMSE stop ends this run (--set maxIndividuals=N sets a count).\n";
  }
  text += "\n" + parameterToToml(parameters_, false);
  const std::string starters = startersToToml(starters_);
  if (!starters.empty()) text += "\n# The starter programs in seeds.txt.\n" + starters + "\n";
  return text;
}

ResumeRecord FrontDoor::record() const {
  ResumeRecord r;
  r.options = runOptions_;
  r.target = target_;
  r.targetName = targetName_;
  r.originalName = originalName_;
  r.fullWidth = fullWidth_;
  r.fullHeight = fullHeight_;
  r.workingWidth = workingWidth_;
  r.workingHeight = workingHeight_;
  r.hasSpent = hasSpent_;
  r.spentIndividuals = spentIndividuals_;
  r.spentSeconds = spentSeconds_;
  r.spentCpuSeconds = spentCpuSeconds_;
  return r;
}

bool FrontDoor::spentBefore(unsigned created, double* seconds, double* cpuSeconds) const {
  if (!hasSpent_ || spentIndividuals_ != created) return false;
  *seconds = spentSeconds_;
  *cpuSeconds = spentCpuSeconds_;
  return true;
}

bool FrontDoor::recordSpent(unsigned created, double seconds, double cpuSeconds,
                            std::string* error) {
  hasSpent_ = true;
  spentIndividuals_ = created;
  spentSeconds_ = seconds;
  spentCpuSeconds_ = cpuSeconds;
  // Inside the folder.
  if (replaceFile(kResumeRecordFile, formatResumeRecord(record()))) return true;
  *error = "cannot write " + (fs::path(folder_) / kResumeRecordFile).string() + ": " +
           std::strerror(errno);
  return false;
}

std::string FrontDoor::resumeCommand() const {
  return shellWord(program_) + " --resume " + shellWord(folder_);
}

std::string FrontDoor::repeatCommand() const {
  std::string command = shellWord(program_) + " " + kParameterFile;
  for (const std::string& option : runOptions_) command += " " + shellWord(option);
  return command;
}

bool FrontDoor::write(std::string* error) {
  if (!resuming_ && !writeFolder(error)) return false;
  if (chdir(folder_.c_str()) != 0) {
    *error = "cannot move into " + folder_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool FrontDoor::writeFolder(std::string* error) {
  const fs::path folder = folder_;
  // Everything made here, in the order it was made: a start refused half
  // way (a full disk) takes it all away again, so that the folder is as it
  // was and the same command can be given again.
  std::vector<fs::path> made;
  const auto refuse = [&](const std::string& why) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      std::error_code ignored;
      fs::remove(*it, ignored);
    }
    *error = why + "; the run did not start, and nothing it wrote is left";
    return false;
  };
  std::error_code ec;
  for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    made.insert(made.begin(), p);
    if (p == p.parent_path()) break;
  }
  fs::create_directories(folder, ec);
  if (ec) return refuse("cannot make the folder " + folder_ + ": " + ec.message());
  // Each file is written whole or not at all (picture/atomic_file.h), and a
  // failed write leaves errno at the system's reason for it.
  const auto written = [&](const fs::path& path, bool done) {
    if (done) made.push_back(path);
    return done;
  };
  // The picture itself, under the target's name or beside the smaller
  // copy the run works on.
  const fs::path copy = folder / (originalName_.empty() ? targetName_ : originalName_);
  std::string content, why;
  if (!readWholeFile(target_, &content, &why)) {
    return refuse("cannot read " + target_ + " again to copy it: " + why);
  }
  errno = 0;
  if (!written(copy, replaceFile(copy.string(), content))) {
    return refuse("cannot copy " + target_ + " to " + copy.string() + ": " + std::strerror(errno));
  }
  content.clear();
  content.shrink_to_fit();
  if (working_) {
    const fs::path path = folder / targetName_;
    errno = 0;
    if (!written(path, working_->store(path.string().c_str()))) {
      return refuse("cannot write " + path.string() + ": " +
                    (errno != 0 ? std::strerror(errno) : "it could not be encoded"));
    }
    working_.reset();
  }
  std::string seeds;
  for (const std::string& program : starterTexts_) seeds += program + "\n";
  std::string bytes(Parameter::kFileSize, '\0');
  parameters_.toBytes(reinterpret_cast<uint8_t*>(bytes.data()));
  const std::pair<const char*, std::string> files[] = {
      {kSeedFile, seeds},
      {kParameterText, runToml()},
      {kParameterFile, bytes},
      {kResumeRecordFile, formatResumeRecord(record())}};
  for (const auto& [name, text] : files) {
    if (std::string(name) == kSeedFile && text.empty()) continue;
    if (!written(folder / name, writeFile(folder / name, text, error))) return refuse(*error);
  }
  return true;
}

std::string FrontDoor::workingSizeNote() const {
  if (originalName_.empty() || resuming_) return "";
  return target_ + " is " + lengthsText(fullWidth_, fullHeight_) + " pixels; the run works on " +
         targetName_ + ", a copy at " + lengthsText(workingWidth_, workingHeight_) +
         ", and draws its best back at " + lengthsText(fullWidth_, fullHeight_) +
         " when it ends (--working-size " + std::to_string(workingSize_) + "; " +
         kWorkingSizeOption + " full runs at the picture's own size, more slowly)";
}

void FrontDoor::drawBestAtFullSize() {
  if (originalName_.empty()) return;
  // Inside the run's folder.
  const std::string bestName = parameters_.bestPictureFile();
  std::string why;
  PictureQuality q;
  uint32_t width = 0, height = 0;
  if (readsAsRgb(bestName.c_str()) && readsAsRgb(originalName_.c_str()) &&
      PicturMatrix::formatOf(kBestFullPicture) == PicturMatrix::FileFormat::kPng) {
    // As 8-bit pixels: the picture and the best at its size, as PicturMatrix
    // pictures, would take twelve times the room of one photograph's pixels.
    RgbPicture best, original, full;
    if (!loadRgbPicture(bestName.c_str(), &best, &why)) {
      bestFullNote_ = "none: the run wrote no best picture";
      return;
    }
    if (!loadRgbPicture(originalName_.c_str(), &original, &why)) {
      bestFullNote_ = "none: cannot read " + originalName_ + (why.empty() ? "" : ": " + why);
      return;
    }
    const bool enlarged = resampled(best, original.height, original.width, &full);
    if (enlarged) q = measureQuality(original, full);
    width = original.width;
    height = original.height;
    original = RgbPicture();  // no longer needed while the PNG is made
    if (!enlarged || !storePng(kBestFullPicture, full)) {
      bestFullNote_ = std::string("none: cannot write ") + kBestFullPicture + ": " +
                      (enlarged ? std::strerror(errno) : "the picture cannot be enlarged");
      return;
    }
  } else {
    PicturMatrix best, original;
    if (bestName.empty() || !best.load(bestName.c_str(), &why) || best.getNumberOfCells() == 0) {
      bestFullNote_ = "none: the run wrote no best picture";
      return;
    }
    if (!original.load(originalName_.c_str(), &why) || original.getNumberOfCells() == 0) {
      bestFullNote_ = "none: cannot read " + originalName_ + (why.empty() ? "" : ": " + why);
      return;
    }
    const std::unique_ptr<PicturMatrix> full =
        resampled(best, original.getLength(0), original.getLength(1));
    if (!full || !full->store(kBestFullPicture)) {
      bestFullNote_ = std::string("none: cannot write ") + kBestFullPicture + ": " +
                      (full ? std::strerror(errno) : "the picture cannot be enlarged");
      return;
    }
    q = measureQuality(original, *full);
    width = original.getLength(1);
    height = original.getLength(0);
  }
  char figures[160];
  std::snprintf(figures, sizeof figures, "RMSE %.2f against the original, %.3f of a flat colour's",
                q.rmse, q.flatRatio);
  bestFullNote_ = (fs::path(folder_) / kBestFullPicture).string() + " (" + bestName +
                  " enlarged to " + lengthsText(width, height) + "): " + figures;
}

void FrontDoor::printWhereEverythingIs() const {
  const fs::path folder = folder_;
  const auto in = [&folder](const std::string& name) { return (folder / name).string(); };
  const std::string cd = "cd " + shellWord(folder_) + " && ";
  std::string report = "evopic-report";
  if (program_.find('/') != std::string::npos) {
    report = (fs::path(program_).parent_path() / report).string();
  }
  std::cerr << "evopic: the run's folder is " << folder_ << "\n";
  const auto row = [](const char* what, const std::string& where) {
    std::cerr << "  " << what << std::string(15 - std::strlen(what), ' ') << where << '\n';
  };
  if (!originalName_.empty() && workingWidth_ > 0) {
    row("target", in(targetName_) + " (" + lengthsText(workingWidth_, workingHeight_) +
                      ", the working size the run breeds at)");
    row("original", in(originalName_) + " (" + lengthsText(fullWidth_, fullHeight_) + ")");
  }
  if (parameters_.bestPictureFile()[0] != '\0') {
    row("best picture", in(parameters_.bestPictureFile()));
  }
  if (!bestFullNote_.empty()) row("at full size", bestFullNote_);
  if (parameters_.bestProgramFile()[0] != '\0') {
    row("best program", in(parameters_.bestProgramFile()));
  }
  const auto history = std::find(runOptions_.begin(), runOptions_.end(), "--history");
  if (history != runOptions_.end() && history + 1 != runOptions_.end()) {
    row("history", in(*(history + 1)) + " (a time-lapse of the bests)");
  }
  row("parameters", in(kParameterText) + " (as TOML), " + in(kParameterFile));
  if (starterCount_ > 0) {
    row("starters", in(kSeedFile) + " (" + std::to_string(starterCount_) +
                        (starterCount_ == 1 ? " program)" : " programs)"));
  }
  row("repeat it", cd + repeatCommand());
  row("report", cd + shellWord(report) + " " + kParameterFile);
  if (checkpointSaved_) row("go on with it", resumeCommand());
}

}  // namespace evopic

// The front door: a run from a picture in one command,
//   evopic --target PICTURE [--preset paint|compress|FILE.toml] [--out DIR]
//          [--seed N] [--set NAME=VALUE ...] [--working-size N|full]
//          [the run's own options]
// It reads the preset, makes the starter programs the preset names from the
// target, and puts everything the run reads and writes into one folder under
// short names (target.EXT, seeds.txt, run.toml, run.par, best.png,
// best.txt), so that names of any length or with blanks never meet the
// parameter file's 50-byte fields. The run then runs in that folder on
// run.par like any other, and `cd DIR && evopic run.par` repeats it.
//
// A picture whose longer side is above the working size (200 pixels unless
// --working-size says otherwise) is run on a copy brought down to it by
// area averaging: target.png (target.bmp or target.btx for those), with the
// picture itself kept beside it as target-full.EXT. The starters are made
// from the copy, and the run is the same as on any target of that size.
// Once the run ends, its best picture is brought up to the picture's own
// size (linear interpolation: a program draws whole cells of the working
// size) as best-full.png, and measured against the picture itself.
//
// Everything is checked before anything is written: open() reads and checks
// the whole command line, write() makes the folder and moves into it. The
// run's own options (--max-seconds and so on) are handed on to the program
// entry, which checks them as for any parameter file. A time budget or an
// RMSE stop bounds the run by itself: the preset's maxIndividuals is lifted
// to the counter's end unless --set names it.
//
// The folder also keeps the run's own options and what the picture was made
// into (app/resume_record.h). evopic --resume DIR (or --target PICTURE --out
// DIR --resume [CHECKPOINT]) reads them back and goes on with the run from
// its checkpoint as it would have gone on without the break: the same
// history, live view and end lines, and the rest of the same time budget,
// which the program entry records at every checkpoint (recordSpent).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/resume_record.h"
#include "config/parameter.h"
#include "config/starter_options.h"

class PicturMatrix;

namespace evopic {

class FrontDoor {
 public:
  FrontDoor();
  ~FrontDoor();  // where PicturMatrix is whole
  // Whether the command line names --target, or --resume with a folder and
  // no parameter file.
  static bool wanted(int argc, char** argv);

  // Reads and checks the command line: the preset, every --set, the target
  // picture, the folder. Makes the starter programs. Writes nothing. False,
  // with the reason in *error, for a usage error.
  bool open(int argc, char** argv, std::string* error);
  // The command line the run is started with inside the folder: the program,
  // run.par and the run's own options as given, ended by a null pointer.
  // REQUIRES: open() succeeded. The texts belong to this object.
  std::vector<char*> runArguments();
  // Makes the folder and its files and moves into it; false, with the reason
  // in *error (the system's, for a write that failed), when a file cannot be
  // written, and then every file and folder it made is removed again.
  bool write(std::string* error);
  // Where everything is, and the commands that repeat the run and make its
  // report, on standard error; for a run a signal broke off whose
  // checkpoint was saved, how to go on.
  void printWhereEverythingIs() const;
  // For a run on a smaller copy of the picture: what the user is told before
  // the run starts (the sizes, the files); empty for a run at full size.
  std::string workingSizeNote() const;
  // For a run on a smaller copy: writes its best picture at the picture's
  // own size, and measures it against the picture, for
  // printWhereEverythingIs. Nothing when the run wrote no best picture.
  void drawBestAtFullSize();

  bool opened() const { return opened_; }
  // The run's folder, as given or chosen.
  const std::string& folder() const { return folder_; }
  // Whether the command line goes on with the run in the folder.
  bool resuming() const { return resuming_; }

  // The time budget the run had spent when it wrote a checkpoint after
  // created individuals, as recorded; false when none is recorded for that
  // checkpoint.
  bool spentBefore(unsigned created, double* seconds, double* cpuSeconds) const;
  // Records, inside the folder, the time spent when the run wrote its
  // checkpoint after created individuals; false, with the reason in *error,
  // when the record cannot be written.
  bool recordSpent(unsigned created, double seconds, double cpuSeconds, std::string* error);
  // A signal broke off the run and its checkpoint was saved: the end lines
  // say how to go on with it.
  void checkpointSaved() { checkpointSaved_ = true; }
  // The one command that goes on with the run: evopic --resume DIR.
  std::string resumeCommand() const;
  // The picture the run is on, as the command line names it.
  const std::string& picture() const { return target_; }

  // The file names inside the folder.
  static constexpr const char* kParameterFile = "run.par";
  static constexpr const char* kParameterText = "run.toml";
  static constexpr const char* kSeedFile = "seeds.txt";
  static constexpr const char* kHistoryFile = "history";
  // Where a run started on run.par writes its checkpoint unless told
  // otherwise.
  static constexpr const char* kCheckpoint = "run.par.checkpoint";
  // The longer side a run works at unless --working-size says otherwise.
  static constexpr uint32_t kDefaultWorkingSize = 200;
  // The smallest working size --working-size takes.
  static constexpr uint32_t kSmallestWorkingSize = 8;

 private:
  struct CommandLine;
  // Splits the command line into the front door's options, kept in line,
  // and the run's own, kept in runOptions_; false on a usage error.
  bool readCommandLine(int argc, char** argv, CommandLine* line, std::string* error);
  bool readPreset(const std::string& preset, std::string* error);
  // Reads the target; for one above the working size, makes the smaller
  // copy in working_, and *target stays the picture itself.
  bool readTarget(PicturMatrix* target, std::string* error);
  bool checkFolder(std::string* error) const;
  // For --resume: finds the folder and its checkpoint, and reads back the
  // record and the parameters of the run it holds; the options given now
  // take the place of the recorded ones of the same name.
  bool openResumed(const CommandLine& line, std::string* error);
  // write()'s part for a new run: the folder and its files, or nothing.
  bool writeFolder(std::string* error);
  // The one place that decides the run's own options: those given, in
  // runOptions_ (which the repeat command shows), and --resume.
  void decideRunOptions(const CommandLine& line);
  // The one place that decides the run's parameters: the preset, the names
  // in the folder, every --set, the seed and the starter programs.
  bool decideParameters(const std::vector<std::string>& settings, const PicturMatrix& target,
                        std::string* error);
  std::string runToml() const;
  std::string repeatCommand() const;
  // What the folder's record holds now.
  ResumeRecord record() const;

  bool opened_ = false;
  bool resuming_ = false;      // --resume: go on with the run the folder holds
  std::string resumeFile_;     // the checkpoint it goes on from
  std::string program_;        // argv[0]
  std::string target_;         // the picture as given
  std::string targetName_;     // its name in the folder: target.EXT
  std::string presetFile_;     // the preset's TOML
  std::string folder_;         // DIR as given or chosen
  uint32_t seed_ = 0;          // from --seed; 0: the preset's, or the clock
  std::time_t startTime_ = 0;  // names the default folder; the clock's seed
  Parameter parameters_;
  StarterOptions starters_;
  std::vector<std::string> starterTexts_;
  uint32_t starterCount_ = 0;  // in seeds.txt
  // The preset's maxIndividuals, when a time budget or RMSE stop lifted it;
  // below 0 when it stands.
  double liftedMaxIndividuals_ = -1;
  std::vector<std::string> runOptions_;  // handed on to the run
  std::vector<std::string> argumentTexts_;

  // A run on a smaller copy of the picture. originalName_ is empty for a run
  // at full size.
  uint32_t workingSize_ = kDefaultWorkingSize;  // 0: always at full size
  std::unique_ptr<PicturMatrix> working_;       // the copy, until written
  std::string originalName_;                    // the picture itself in the folder
  uint32_t fullHeight_ = 0, fullWidth_ = 0;     // its lengths
  uint32_t workingHeight_ = 0, workingWidth_ = 0;
  // What drawBestAtFullSize found: the file, or why there is none.
  std::string bestFullNote_;
  // The time spent up to the newest checkpoint, as recorded.
  bool hasSpent_ = false;
  uint32_t spentIndividuals_ = 0;
  double spentSeconds_ = 0, spentCpuSeconds_ = 0;
  bool checkpointSaved_ = false;
};

}  // namespace evopic

// evopic-report --serve: a run's live page from its folder, for a run that
// has ended or one that goes on in another process. The figures come from
// the run's history (read again whenever the file changes), the picture from
// its best picture file; the page is the one evopic --serve shows.
#pragma once

#include <string>

struct ServedRun {
  std::string title;        // names the run (its target and folder)
  std::string targetFile;   // the target picture as the run read it
  std::string bestPicture;  // the run's best picture file
  std::string history;      // the run's history; empty: none
  double flatRmse = 0;      // of a flat picture in the target's mean colour
};

// Serves the page at host:port until SIGINT or SIGTERM; the exit status.
// Messages go to standard error.
int serveRun(const ServedRun& run, const std::string& host, int port);

// The live page: one HTML document with its script, which polls /state twice
// a second and swaps in a best picture whenever its version changes. Its
// title and heading name the run: its target and the folder it runs in.
#pragma once

#include <string>

extern const char* const kLivePage;

// The page's title for a run on the target named targetName in folder.
inline std::string liveTitle(const std::string& targetName, const std::string& folder) {
  return targetName + " in " + folder;
}

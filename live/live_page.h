// The live page: one HTML document with its script, which polls /state twice
// a second and swaps in a best picture whenever its version changes.
#pragma once

extern const char* const kLivePage;

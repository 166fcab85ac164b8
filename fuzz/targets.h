// Entry points that feed one untrusted input, given as bytes, to one of the
// program's readers: the parameter file, bmp, btx, PNG and JPEG pictures, a
// picture program's text, the seeding file, the checkpoint and the islands'
// checkpoint set file.
//
// Each entry reads the input the way the program would and then checks what
// must hold for any input (a round trip through the writer gives the same
// result again). It returns false when such a check fails; a crash, leak or
// undefined behaviour is left for the sanitizers to report. The libFuzzer
// drivers (fuzz/driver.cpp) and the corpus replay test call the same entries,
// so an input that once broke a reader stays in the corpus as a test.
//
// Entries own nothing between calls; the seeding, PNG and JPEG entries write
// their input to a scratch file under /dev/shm (or the temp directory), as
// their readers read files, and remove it again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace evopic::fuzz {

bool parameterFile(const uint8_t* data, size_t size);
bool bitmapFile(const uint8_t* data, size_t size);
bool btxFile(const uint8_t* data, size_t size);
bool pngFile(const uint8_t* data, size_t size);
bool jpegFile(const uint8_t* data, size_t size);
bool programText(const uint8_t* data, size_t size);
bool seedingFile(const uint8_t* data, size_t size);
bool checkpointFile(const uint8_t* data, size_t size);
bool islandSetFile(const uint8_t* data, size_t size);

struct Target {
  const char* name;  // also the corpus folder: fuzz/corpus/<name>/
  bool (*entry)(const uint8_t* data, size_t size);
};

// Every target, in a fixed order: the one list (the fuzz build and
// scripts/fuzz read their rows from here).
inline constexpr Target kTargets[] = {
    {"parameter", parameterFile},
    {"bmp", bitmapFile},
    {"btx", btxFile},
    {"png", pngFile},
    {"jpeg", jpegFile},
    {"program", programText},
    {"seeding", seedingFile},
    {"checkpoint", checkpointFile},
    {"islandset", islandSetFile},
};

}  // namespace evopic::fuzz

/*
 * Converts parameter records and starter lists to and from TOML text. Both ways in, a whole text
 * and a single NAME=VALUE setting, parse with toml++ and hand the resulting table to Reader, which
 * checks each value and stores it through the parameter table. Reader works on scratch objects
 * that are copied to the caller only after everything was accepted, so a failed call changes
 * nothing but the error text. The way out walks the same parameter table, and the template is made
 * by reading the example values in and writing them out again.
 */
#include "config/parameter_toml.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "config/parameter_table.h"

// Failures come back as values; the tool reports them itself.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace {

// The name of the starters table; the parameter table has no entry of it.
constexpr const char* kStarters = "starters";

// Checks a parsed table and stores its values as it goes, stopping at the first failure. Values
// accepted before that failure are already in p_, so callers must pass a scratch record and drop
// it when read() returns false. The parameter record, starters and error text are held by
// reference and must outlive the reader.
class Reader {
 public:
  // Messages name source and the line; withLines false names source alone
  // (a setting from the command line has no lines to count).
  Reader(std::string source, Parameter& p, StarterOptions& starters, std::string& error,
         bool withLines = true)
      : source_(std::move(source)),
        p_(p),
        starters_(starters),
        error_(error),
        withLines_(withLines) {}

  // Keys that the table lacks leave their entries in p_ as they were. toml++ keeps a table sorted
  // by key, so of two bad keys the one reported is the first by name, not necessarily the first in
  // the text.
  bool read(const toml::table& table) {
    for (auto&& [key, node] : table) {
      // This test must come before the lookup, which would otherwise refuse the key as unknown.
      if (key.str() == kStarters) {
        if (!readStarters(node)) return false;
        continue;
      }
      const ParameterEntry* entry = findParameterEntry(std::string(key.str()));
      if (entry == nullptr) {
        return fail(key.source(), std::string(key.str()),
                    "unknown key (run 'evopic-param template' for the names)");
      }
      if (!readEntry(*entry, node)) return false;
    }
    return true;
  }

 private:
  bool readEntry(const ParameterEntry& e, const toml::node& node) {
    switch (e.kind) {
      case ParameterKind::kCount: {
        const auto* v = node.as_integer();
        if (v == nullptr) return fail(node.source(), e.name, "must be a whole number");
        int64_t value = v->get();
        // TOML integers are signed 64-bit, so both bounds are tested before the cast; without them
        // 4294967296 would be stored as 0 and -1 as 4294967295.
        if (value < 0) return fail(node.source(), e.name, "must not be negative");
        if (value > UINT32_MAX) return fail(node.source(), e.name, "must be at most 4294967295");
        setEntryCount(p_, e, static_cast<uint32_t>(value));
        return true;
      }
      case ParameterKind::kReal:
      case ParameterKind::kWeight: {
        if (e.length == 1) {
          double value;
          if (!number(node, value)) return fail(node.source(), e.name, "must be a number");
          // TOML has inf and nan as ordinary floating-point values. They are refused for the two
          // stop conditions only; other entries store them as given.
          if (!std::isfinite(value) && isStopCondition(e)) {
            return fail(node.source(), e.name, "must be a finite number, or the run never ends");
          }
          setEntryReal(p_, e, 0, value);
          return true;
        }
        const auto* list = node.as_array();
        std::string wanted = "must be an array of " + std::to_string(e.length) + " numbers";
        if (list == nullptr) return fail(node.source(), e.name, wanted);
        // A list must be complete, since a shorter one would leave the remaining values at
        // whatever p_ held: operationWeight takes exactly 19 numbers.
        if (list->size() != e.length) {
          return fail(node.source(), e.name, wanted + ", not " + std::to_string(list->size()));
        }
        for (unsigned k = 0; k < e.length; ++k) {
          double value;
          if (!number((*list)[k], value)) {
            return fail((*list)[k].source(), e.name,
                        "entry " + std::to_string(k) + " must be a number");
          }
          setEntryReal(p_, e, k, value);
        }
        return true;
      }
      case ParameterKind::kName: {
        const auto* v = node.as_string();
        if (v == nullptr) return fail(node.source(), e.name, "must be a string");
        const std::string& name = v->get();
        // The limit counts bytes, not characters, and leaves the last of the 50 for the NUL; a
        // letter that takes two bytes in UTF-8 counts twice.
        if (name.size() > Parameter::kNameBytes - 1) {
          return fail(node.source(), e.name,
                      "is longer than " + std::to_string(Parameter::kNameBytes - 1) + " bytes");
        }
        // setNamesParameter stops copying at a blank, so "my target.bmp" would be stored as "my"
        // without any message.
        if (name.find(' ') != std::string::npos) {
          return fail(node.source(), e.name, "must not contain a blank");
        }
        // TOML can spell a NUL as an escape inside a string, and c_str() below would end the name
        // there.
        if (name.find('\0') != std::string::npos) {
          return fail(node.source(), e.name, "must not contain a NUL character");
        }
        setEntryName(p_, e, name.c_str());
        return true;
      }
      case ParameterKind::kSwitch: {
        const auto* v = node.as_boolean();
        if (v == nullptr) return fail(node.source(), e.name, "must be true or false");
        setEntrySwitch(p_, e, v->get());
        return true;
      }
    }
    // Every enumerator returns inside the switch, so only a value outside ParameterKind gets here,
    // and then error_ is not set.
    return false;
  }

  // Matches by spelling, so renaming either entry in EVOPIC_PARAMETERS means renaming it here too,
  // or its finite check silently stops applying.
  static bool isStopCondition(const ParameterEntry& e) {
    return std::string(e.name) == "maxIndividuals" || std::string(e.name) == "targetGoodness";
  }

  // Whole numbers are taken for doubles too: maxIndividuals = 5000.
  static bool number(const toml::node& node, double& value) {
    if (const auto* f = node.as_floating_point()) {
      value = f->get();
      return true;
    }
    // Integers beyond 2^53 may be rounded here, as a double cannot hold all of them.
    if (const auto* i = node.as_integer()) {
      value = static_cast<double>(i->get());
      return true;
    }
    return false;
  }

  // starters = { flat = ["mean"], mosaic = [8], partition = [63], layers = [400],
  //              plane = [63], ramp = [63] }
  bool readStarters(const toml::node& node) {
    const std::string name = kStarters;
    const auto* table = node.as_table();
    if (table == nullptr) {
      return fail(node.source(), name,
                  "must be a table such as { flat = [\"mean\"], partition = [63] }");
    }
    // Collected apart and assigned once at the end, so a starters table replaces the earlier
    // options as a whole: a kind it leaves out goes back to its default instead of keeping its
    // former list.
    StarterOptions read;
    for (auto&& [key, value] : *table) {
      const std::string kind(key.str());
      // The dot in this key is what fail() looks for when it decides whether a command line
      // message still has to name the key.
      const std::string where = name + "." + kind;
      const auto* list = value.as_array();
      if (kind == "flat") {
        if (list == nullptr) return fail(value.source(), where, "must be a list of names");
        for (const toml::node& entry : *list) {
          const auto* text = entry.as_string();
          if (text == nullptr || (text->get() != "mean" && text->get() != "median")) {
            return fail(entry.source(), where, "holds \"mean\" or \"median\" only");
          }
          read.flat.push_back(text->get());
        }
        continue;
      }
      // Points at the list inside read that this kind fills; nullptr marks an unknown kind. flat
      // was handled above because it holds strings rather than counts.
      std::vector<unsigned>* counts = kind == "mosaic"      ? &read.mosaic
                                      : kind == "partition" ? &read.partition
                                      : kind == "layers"    ? &read.layers
                                      : kind == "plane"     ? &read.plane
                                      : kind == "ramp"      ? &read.ramp
                                                            : nullptr;
      if (counts == nullptr) {
        return fail(key.source(), where,
                    "unknown kind of starter (flat, mosaic, partition, layers, plane or ramp)");
      }
      // The upper bound is 4096 for mosaic and 1048576 for the others. Both fit in unsigned, so
      // the cast below loses nothing once the range check has passed. An empty list passes and
      // adds no starter.
      const int64_t most = kind == "mosaic" ? 4096 : int64_t{1} << 20;
      const std::string wanted =
          "must be a list of whole numbers from 1 to " + std::to_string(most);
      if (list == nullptr) return fail(value.source(), where, wanted);
      for (const toml::node& entry : *list) {
        const auto* count = entry.as_integer();
        if (count == nullptr || count->get() < 1 || count->get() > most) {
          return fail(entry.source(), where, wanted);
        }
        counts->push_back(static_cast<unsigned>(count->get()));
      }
    }
    starters_ = read;
    return true;
  }

  // Returns false so that a check can report and leave in one statement. A text gives "run.toml:3:
  // seed: must not be negative", a setting "--set seed=-1: must not be negative", and a part of
  // the starters table "--set starters={ramp=[0]}: starters.ramp: must be a list ...".
  bool fail(const toml::source_region& where, const std::string& key, const std::string& what) {
    // A setting names its key already, but for the parts of a table.
    error_ = withLines_
                 ? source_ + ":" + std::to_string(where.begin.line) + ": " + key + ": " + what
             : key.find('.') != std::string::npos ? source_ + ": " + key + ": " + what
                                                  : source_ + ": " + what;
    return false;
  }

  std::string source_;
  Parameter& p_;
  StarterOptions& starters_;
  std::string& error_;
  bool withLines_;
};

// Starts from a default record, so on success p is replaced rather than merged: keys absent from
// the text end up at their defaults, whatever p held before. A starters table is checked even when
// starters is null; its contents are then dropped.
bool readParsed(toml::parse_result&& parsed, const std::string& source, Parameter& p,
                std::string& error, StarterOptions* starters) {
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    error =
        source + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    return false;
  }
  Parameter read;
  StarterOptions readStarters;
  if (!Reader(source, read, readStarters, error).read(parsed.table())) return false;
  p = read;
  if (starters != nullptr) *starters = readStarters;
  return true;
}

// The shortest text that reads back as exactly value, and that TOML reads as
// a floating-point number.
std::string doubleText(double value) {
  // The shortest round-trip form of a double takes at most 24 characters, so the buffer cannot run
  // out and the result's error code needs no test.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // 20 comes out as "20", which TOML would read as an integer, and becomes "20.0". A text with an
  // exponent, such as "2e+05", is already a float, and the letters n and i keep ".0" off nan and
  // inf.
  if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
  return text;
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t utf8Length(const std::string& s, size_t i) {
  // Taken as unsigned because char may be signed, which would spoil the comparisons and shifts.
  // Byte 0xC3 shifted right by 5 gives 6, so it starts a two-byte sequence; a continuation byte
  // such as 0x80 matches no pattern and yields 0.
  unsigned char c = s[i];
  size_t length = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
  // Must precede the loop, which would otherwise read past the end when a sequence is cut off.
  if (length == 0 || i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return 0;
  }
  return length;
}

// A TOML basic string. Bytes that are not UTF-8 text cannot be written in TOML
// at all; they become U+FFFD, so such a name does not survive the round trip.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  // The step is left to the branches, since a valid sequence is copied whole while an escaped or
  // replaced byte moves on by one.
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
      ++i;
    } else if (size_t length = utf8Length(s, i); length == 0) {
      out += "\\uFFFD";
      ++i;
    } else {
      out.append(s, i, length);
      i += length;
    }
  }
  return out + "\"";
}

}  // namespace

bool parameterFromTomlText(const std::string& text, const std::string& source, Parameter& p,
                           std::string& error, StarterOptions* starters) {
  return readParsed(toml::parse(text, source), source, p, error, starters);
}

// Unlike a whole text, a setting is applied on top of what p and starters already hold, so several
// can be applied in turn and a later one wins. The setting is rebuilt as a one-line TOML document,
// which gives it the same checks as a file.
bool applyParameterSetting(const std::string& setting, Parameter& p, StarterOptions* starters,
                           std::string& error) {
  const std::string source = "--set " + setting;
  const size_t equals = setting.find('=');
  const std::string name = setting.substr(0, equals);
  // Only characters of a plain TOML key pass, so NAME can be pasted in front of the value below
  // without forming a dotted key, a table header or a second line. This also refuses
  // operationWeight[3]=1: a list can only be set as a whole. The npos test has to come before
  // equals + 1 is used.
  if (equals == std::string::npos || name.empty() ||
      name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
          std::string::npos) {
    error = source + ": give NAME=VALUE with a parameter's name (run 'evopic-param template' " +
            "for the names)";
    return false;
  }
  std::string value = setting.substr(equals + 1);
  const ParameterEntry* entry = findParameterEntry(name);
  // File names may be given without quotes: targetPictureFile=a.png is read as "a.png", and
  // nothing after the equals sign gives an empty name. A value that starts with a quote is passed
  // on as TOML. The empty test guards front().
  if (entry != nullptr && entry->kind == ParameterKind::kName &&
      (value.empty() || value.front() != '"')) {
    value = quoted(value);
  }
  toml::parse_result parsed = toml::parse(name + " = " + value, source);
  // VALUE must not bring keys of its own ("1\nother = 2").
  if (!parsed || parsed.table().size() != 1) {
    error = source + ": not a value TOML can read";
    return false;
  }
  Parameter changed = p;
  StarterOptions changedStarters = starters != nullptr ? *starters : StarterOptions();
  // An unknown NAME is not caught before this point; Reader reports it here.
  if (!Reader(source, changed, changedStarters, error, false).read(parsed.table())) return false;
  p = changed;
  if (starters != nullptr) *starters = changedStarters;
  return true;
}

// Gives one line without a line end, such as starters = { flat = ["mean"], ramp = [255] }, or an
// empty string when there is nothing to write. Kinds with an empty list are left out.
std::string startersToToml(const StarterOptions& options) {
  if (options.empty()) return "";
  std::ostringstream out;
  const char* separator = "";
  // The separator stays empty until a first list has been written, so no stray comma appears
  // whichever kinds are missing. Names are written without escaping; the two that Reader accepts
  // need none.
  auto list = [&](const char* kind, const auto& values, bool asText) {
    if (values.empty()) return;
    out << separator << kind << " = [";
    for (size_t i = 0; i < values.size(); ++i) {
      out << (i == 0 ? "" : ", ");
      if (asText) {
        out << '"' << values[i] << '"';
      } else {
        out << values[i];
      }
    }
    out << ']';
    separator = ", ";
  };
  list("flat", options.flat, true);
  list("mosaic", options.mosaic, false);
  list("partition", options.partition, false);
  list("layers", options.layers, false);
  list("plane", options.plane, false);
  list("ramp", options.ramp, false);
  return std::string(kStarters) + " = { " + out.str() + " }";
}

std::string parameterToToml(const Parameter& p, bool commented,
                            const std::vector<std::string>& operatorNotes) {
  std::ostringstream out;
  for (const ParameterEntry& e : parameterEntries()) {
    if (commented) out << "\n# " << e.meaning << "\n";
    out << e.name << " = ";
    switch (e.kind) {
      case ParameterKind::kCount:
        out << entryCount(p, e);
        break;
      case ParameterKind::kReal:
      case ParameterKind::kWeight:
        if (e.length == 1) {
          out << doubleText(entryReal(p, e));
          break;
        }
        out << "[";
        for (unsigned k = 0; k < e.length; ++k) {
          if (commented) {
            // The comma stands before the note because a # comment runs to the end of the line and
            // would swallow it. TOML allows the comma this leaves after the last value of an
            // array.
            out << "\n  " << doubleText(entryReal(p, e, k)) << ",  # " << k << ":";
            // operatorNotes may be shorter than the list; values beyond it show their number
            // alone.
            if (k < operatorNotes.size()) out << ' ' << operatorNotes[k];
          } else {
            out << (k == 0 ? "" : ", ") << doubleText(entryReal(p, e, k));
          }
        }
        out << (commented ? "\n]" : "]");
        break;
      case ParameterKind::kName:
        out << quoted(entryName(p, e));
        break;
      case ParameterKind::kSwitch:
        out << (entrySwitch(p, e) ? "true" : "false");
        break;
    }
    out << "\n";
  }
  return out.str();
}

// The paint preset's starters: a flat picture and 255 ramp boxes.
const char* const kTemplateStarters = "starters = { flat = [\"mean\"], ramp = [255] }";

// Sends the examples through the same reader as a user's file, so they must pass its checks, and
// prints them in the writer's form: the example 1e9 appears as 1e+09.
std::string parameterTemplate(const std::vector<std::string>& operatorNotes) {
  std::string examples;
  for (const ParameterEntry& e : parameterEntries()) {
    examples += std::string(e.name) + " = " + e.example + "\n";
  }
  Parameter p;
  std::string error;
  // The examples are part of this program; a failure here is a bug in them.
  if (!parameterFromTomlText(examples, "template", p, error)) return "# " + error + "\n";
  // The starters line is appended as fixed text, since parameterToToml writes only entries of the
  // parameter table. It is not part of the examples parsed above, so a mistake in it would not
  // show up here.
  return "# evopic parameters. Edit the values, then write the binary file with\n"
         "#   evopic-param build THIS_FILE.toml run.par\n"
         "# and start a run with: evopic run.par\n"
         "# A key left out counts as 0, false or an empty name. File names hold at\n"
         "# most 49 bytes and no blank; they are relative to the directory the run\n"
         "# is started in. As a preset (evopic --target PICTURE --preset THIS_FILE.toml)\n"
         "# the file names are chosen for you.\n" +
         parameterToToml(p, true, operatorNotes) +
         "\n# Starter programs made from the target when a run starts from a picture\n"
         "# (one per entry; flat: \"mean\", \"median\"; mosaic: columns; partition,\n"
         "# layers, plane and ramp: boxes). evopic-param build leaves them out of the\n"
         "# binary file.\n" +
         kTemplateStarters + "\n";
}

/*
 * Turns TOML text into a Parameter record and back, and lists what an accepted record does
 * otherwise than it seems to. Both directions follow the table of parameter entries, which gives
 * each key its kind and length. A file is read whole, refused if it holds a NUL byte, parsed, and
 * then taken over key by key by Reader into a scratch record that replaces the caller's only when
 * everything was accepted. Refusals travel as a false return with the message in the caller's
 * error string. The template is made from the table's examples by sending them through the same
 * reader and writer.
 */
#include "tools/param/param_toml.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "config/parameter_table.h"
#include "picture/PicturMatrix.h"
#include "picture/named_file.h"

// Failures come back as values; the tool reports them itself.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace {

// Indexed by operator number, in the order of the operationWeight entries; moving a line would put
// the wrong text beside a weight in the template and in the warnings. A line left out would still
// compile and leave a null pointer at the end.
const char* const kOperators[Parameter::kOperations] = {
    "insert a random point",
    "insert a random point, other side",
    "graft a part of another parent",
    "graft a part of another parent, other side",
    "remove an object point",
    "shift a constant a little",
    "point a variable slot at another variable",
    "turn a constant into a variable",
    "turn a variable into a constant",
    "wrap in a new function",
    "wrap in a new area (loop)",
    "remove move points",
    "add a list vector to a function",
    "add a list vector to an area",
    "remove a list vector",
    "move a move point",
    "swap the children of a join",
    "insert a point coloured from the target",
    "insert a point coloured from the target, other side",
};

// Moves a parsed table into p and stops at the first entry it refuses. It keeps references to the
// record and the error string, so both must outlive it.
class Reader {
 public:
  Reader(std::string source, Parameter& p, std::string& error)
      : source_(std::move(source)), p_(p), error_(error) {}

  // Keys are visited in the table's sorted order, so with several mistakes the one reported need
  // not be the first in the file. A key left out is not visited and p keeps what it held.
  bool read(const toml::table& table) {
    for (auto&& [key, node] : table) {
      // An unknown key is refused, since a misspelt one would otherwise leave its parameter at 0
      // without a word.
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
  // Returns true once the value is stored. The checks come before the setter, so a refused single
  // value never reaches the record.
  bool readEntry(const ParameterEntry& e, const toml::node& node) {
    switch (e.kind) {
      case ParameterKind::kCount: {
        // as_integer gives a null pointer for any other type, so a count written as 5.0 is
        // refused.
        const auto* v = node.as_integer();
        if (v == nullptr) return fail(node.source(), e.name, "must be a whole number");
        int64_t value = v->get();
        if (value < 0) return fail(node.source(), e.name, "must not be negative");
        // This has to precede the cast, which would turn 4294967296 into 0.
        if (value > UINT32_MAX) return fail(node.source(), e.name, "must be at most 4294967295");
        setEntryCount(p_, e, static_cast<uint32_t>(value));
        return true;
      }
      case ParameterKind::kReal:
      case ParameterKind::kWeight: {
        if (e.length == 1) {
          double value;
          if (!number(node, value)) return fail(node.source(), e.name, "must be a number");
          // TOML can spell inf and nan, and other real parameters take them; only the two that end
          // a run are held to finite numbers.
          if (!std::isfinite(value) && isStopCondition(e)) {
            return fail(node.source(), e.name, "must be a finite number, or the run never ends");
          }
          setEntryReal(p_, e, 0, value);
          return true;
        }
        const auto* list = node.as_array();
        std::string wanted = "must be an array of " + std::to_string(e.length) + " numbers";
        if (list == nullptr) return fail(node.source(), e.name, wanted);
        // The length must match exactly, because the position in the array says which operator a
        // weight belongs to.
        if (list->size() != e.length) {
          return fail(node.source(), e.name, wanted + ", not " + std::to_string(list->size()));
        }
        for (unsigned k = 0; k < e.length; ++k) {
          double value;
          if (!number((*list)[k], value)) {
            return fail((*list)[k].source(), e.name,
                        "entry " + std::to_string(k) + " must be a number");
          }
          // Entries are stored while the array is still being checked, so a bad entry 3 leaves 0
          // to 2 already set. That is harmless only because readParsed drops the scratch record
          // after a refusal.
          setEntryReal(p_, e, k, value);
        }
        return true;
      }
      case ParameterKind::kName: {
        const auto* v = node.as_string();
        if (v == nullptr) return fail(node.source(), e.name, "must be a string");
        const std::string& name = v->get();
        // One of the kNameBytes is kept for the ending NUL. The size counts bytes, not characters,
        // so a letter that takes two bytes in UTF-8 counts twice.
        if (name.size() > Parameter::kNameBytes - 1) {
          return fail(node.source(), e.name,
                      "is longer than " + std::to_string(Parameter::kNameBytes - 1) + " bytes");
        }
        if (name.find(' ') != std::string::npos) {
          return fail(node.source(), e.name, "must not contain a blank");
        }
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
    // Each case returns by itself, so only a kind without a case gets here.
    return false;
  }

  // The keys are matched by their spelling: renaming one of them in the entry table without
  // changing it here would drop the check for finite numbers. The std::string is needed because
  // comparing two char pointers would compare addresses.
  static bool isStopCondition(const ParameterEntry& e) {
    return std::string(e.name) == "maxIndividuals" || std::string(e.name) == "targetGoodness";
  }

  // Whole numbers are taken for doubles too: maxIndividuals = 5000.
  static bool number(const toml::node& node, double& value) {
    if (const auto* f = node.as_floating_point()) {
      value = f->get();
      return true;
    }
    if (const auto* i = node.as_integer()) {
      // Whole numbers up to 2^53 are exact as a double; larger ones may be rounded.
      value = static_cast<double>(i->get());
      return true;
    }
    return false;
  }

  // Always returns false, so a caller can report and leave in one statement. A message reads like
  // "run.toml:12: maxIndividuals: must be a number".
  bool fail(const toml::source_region& where, const std::string& key, const std::string& what) {
    error_ = source_ + ":" + std::to_string(where.begin.line) + ": " + key + ": " + what;
    return false;
  }

  std::string source_;
  Parameter& p_;
  std::string& error_;
};

// Far more than every parameter with a comment each.
constexpr size_t kLargestToml = size_t{1} << 20;

// run.par -> run.toml: a name for the TOML form of a parameter file, never
// the file's own (the shell would empty it before it is read).
std::string tomlNameFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot counts only after the last slash: "runs.d/first" has no suffix and becomes
  // "runs.d/first.toml", not "runs.toml".
  const bool suffixed = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = suffixed ? path.substr(0, dot) : path;
  // "run.toml" has the stem "run" and would get its own name back, so it becomes "run-shown.toml".
  return stem + ".toml" == path ? stem + "-shown.toml" : stem + ".toml";
}

// Common end of both ways a text can fail: a syntax error found by the parser and a key or value
// refused by Reader get the same form, source and line first.
bool readParsed(toml::parse_result&& parsed, const std::string& source, Parameter& p,
                std::string& error) {
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    error =
        source + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    return false;
  }
  // Reading into a fresh record keeps p untouched on refusal. On success p is replaced whole, so
  // keys left out take the fresh record's values and not what p held before.
  Parameter read;
  if (!Reader(source, read, error).read(parsed.table())) return false;
  p = read;
  return true;
}

// The shortest text that reads back as exactly value, and that TOML reads as
// a floating-point number.
std::string doubleText(double value) {
  char buffer[64];
  // Without a precision argument to_chars gives the shortest digits that read back exactly. It
  // writes no ending NUL, so the text has to be cut at result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // 5 comes out as "5", which TOML would read as an integer, and becomes "5.0". The letters in the
  // search leave exponents, inf and nan as they are.
  if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
  return text;
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t utf8Length(const std::string& s, size_t i) {
  // Needed as unsigned, since a plain char may be negative for bytes from 0x80 on and would then
  // pass the test for a single-byte character.
  unsigned char c = s[i];
  size_t length = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
  // The second test keeps the loop below inside the string when a sequence is cut off: a lead byte
  // announcing three bytes with one byte left gives 0.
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
  // The header does not advance i, because a whole UTF-8 sequence is taken at once; every branch
  // must move i forward itself or the loop would not end.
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
      // Only one byte is skipped, so reading resumes at the next byte and valid text after a stray
      // byte is kept.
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

// The order of the checks decides how helpful the message is: unreadable or too large first, then
// a binary parameter file, then other binary data, and only then the TOML parser.
bool parameterFromTomlFile(const std::string& path, Parameter& p, std::string& error) {
  std::string text, reason;
  if (!evopic::readWholeFile(path, &text, &reason, kLargestToml)) {
    error = "cannot read " + path + ": " + reason;
    return false;
  }
  // TOML is text; a NUL byte is most likely a binary parameter file given in
  // its place, which the TOML reader would only call a bad character.
  if (text.size() == Parameter::kFileSize && text.find('\0') != std::string::npos) {
    error = path + " is a binary parameter file, not TOML; evopic-param show " + path + " > " +
            tomlNameFor(path) + " turns it into TOML";
    return false;
  }
  // With any other size the data is no parameter file, so this message does not suggest the show
  // command.
  if (text.find('\0') != std::string::npos) {
    error = path + " holds binary data (a NUL byte), not TOML text";
    return false;
  }
  return parameterFromTomlText(text, path, p, error);
}

// source only names the text in messages and is not opened, which lets the template pass a plain
// word for it.
bool parameterFromTomlText(const std::string& text, const std::string& source, Parameter& p,
                           std::string& error) {
  return readParsed(toml::parse(text, source), source, p, error);
}

// Writes the entries in table order, in a form the reader above takes back. With commented set,
// each entry is preceded by its meaning and an array gets one line per number.
std::string parameterToToml(const Parameter& p, bool commented) {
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
            // TOML allows the comma after the last array entry, so no entry needs special
            // treatment. The label comes from kOperators, so an array written here must not be
            // longer than that list.
            out << "\n  " << doubleText(entryReal(p, e, k)) << ",  # " << k << ": "
                << kOperators[k];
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

std::string parameterTemplate() {
  std::string examples;
  for (const ParameterEntry& e : parameterEntries()) {
    examples += std::string(e.name) + " = " + e.example + "\n";
  }
  // The examples pass the same checks as a user's file, and writing the resulting record puts them
  // in the same spelling that parameterToToml uses elsewhere.
  Parameter p;
  // A refusal comes back as a TOML comment, so the result still parses as TOML.
  std::string error;
  // The examples are part of this program; a failure here is a bug in them.
  if (!parameterFromTomlText(examples, "template", p, error)) return "# " + error + "\n";
  return "# evopic parameters. Edit the values, then write the binary file with\n"
         "#   evopic-param build THIS_FILE.toml run.par\n"
         "# and start a run with: evopic run.par\n"
         "# A key left out counts as 0, false or an empty name. File names hold at\n"
         "# most 49 bytes and no blank; they are relative to the directory the run\n"
         "# is started in.\n" +
         parameterToToml(p, true);
}

// k must be below Parameter::kOperations; it is not checked here. The text is a string literal, so
// the caller must not free it.
const char* operatorDescription(unsigned k) { return kOperators[k]; }

namespace {

// Stream output rounds to six significant digits, which suits a message but does not read back
// exactly; doubleText is the one for values written to TOML.
std::string numberText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string operatorText(unsigned k) {
  return "operator " + std::to_string(k) + " (" + operatorDescription(k) + ")";
}

// A breeding step draws x from [0, 1] and runs the operator whose slot of the
// running sum holds x: past 1 a slot is never reached, and one that reaches
// over 1 is cut there.
void addWeightWarnings(const Parameter& p, std::vector<std::string>* warnings) {
  double sum = 0;
  for (unsigned k = 0; k < Parameter::kOperations; ++k) sum += p.operationWeight(k);
  // Decimal fractions rarely add up exactly in binary: ten times 0.1 gives a little less than 1.
  // The tolerance keeps such sums from causing a warning.
  if (std::fabs(sum - 1) <= 1e-9) return;
  std::string total = "operationWeight sums to " + numberText(sum) + ", not 1";
  if (sum < 1) total += ": " + numberText(1 - sum) + " of the breeding steps run no operator";
  warnings->push_back(total);
  // Written as a negation so that a sum that is not a number also ends here, after the general
  // warning, instead of going through the slots.
  if (!(sum > 1)) return;
  // before is the sum of the weights ahead of operator k, where its slot starts. With weights 0.5,
  // 0.7 and 0.2 the second slot runs from 0.5 to 1.2 and is reported as 0.5 instead of 0.7; the
  // third starts at 1.2 and can never run.
  double before = 0;
  for (unsigned k = 0; k < Parameter::kOperations; ++k) {
    const double weight = p.operationWeight(k);
    // A weight of 0 gets no warning, since such an operator is not expected to run.
    if (weight > 0 && before >= 1) {
      warnings->push_back(operatorText(k) + " can never run");
    } else if (weight > 0 && before + weight > 1) {
      warnings->push_back(operatorText(k) + " runs in " + numberText(1 - before) +
                          " of the steps, not " + numberText(weight));
    }
    before += weight;
  }
}

}  // namespace

// Nothing is refused here; the warnings come in a fixed order, weights first, then the target
// picture, then the best picture.
std::vector<std::string> parameterWarnings(const Parameter& p) {
  std::vector<std::string> warnings;
  addWeightWarnings(p, &warnings);
  using Format = PicturMatrix::FileFormat;
  const std::string target = p.targetPictureFile();
  if (PicturMatrix::formatOf(target.c_str()) == Format::kNone) {
    warnings.push_back("targetPictureFile \"" + target +
                       "\" does not end in .bmp, .btx, .png, .jpg or .jpeg; evopic will not read it");
  }
  const std::string best = p.bestPictureFile();
  const Format bestFormat = PicturMatrix::formatOf(best.c_str());
  // An empty best picture name passes without a warning, while the target name is checked even
  // when empty.
  if (!best.empty() && bestFormat == Format::kNone) {
    warnings.push_back(
        "bestPictureFile \"" + best +
        "\" does not end in .bmp, .btx, .png, .jpg or .jpeg; evopic will not write it");
  }
  // A bmp holds pixels of three 8-bit components; a btx target's pictures
  // have one component of two values.
  if (PicturMatrix::formatOf(target.c_str()) == Format::kBtx && bestFormat == Format::kBmp) {
    warnings.push_back("bestPictureFile \"" + best + "\" is a bmp, but the target \"" + target +
                       "\" is a two-colour btx picture: evopic writes its best pictures as a "
                       "54-byte bmp header without pixels; name the best picture .btx or .png");
  }
  return warnings;
}

/*
 * Turns a ResumeRecord into TOML text and back, and merges recorded option words with newly given
 * ones. Writing passes strings through quoted() and times through realText(), so that the parser
 * reads back the same values. Reading parses the whole text first, then lets a Reader check and
 * copy one key after another into a local record, which reaches the caller only when every check
 * has passed. The first failure fills *error and ends the reading. The option functions work on
 * groups, each an option word with its values, and flatten them again at the end.
 */
#include "app/resume_record.h"

#include <charconv>
#include <cmath>
#include <cstdio>

// Failures come back as values, as everywhere in evopic.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace evopic {

namespace {

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // As unsigned, the bytes of UTF-8 characters are 0x80 or more and pass through unchanged; a
    // negative char would look like a control character.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The shortest text that reads back as value, as a TOML float.
std::string realText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no closing zero, so the end comes from result.ptr.
  std::string text(buffer, result.ptr);
  // The shortest text of 12.0 is 12, which TOML would read as an integer; it becomes 12.0, while
  // 1e+30 is a float already.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Typed access to the parsed table, each method returning false with *error set when a value does
// not fit. A missing top-level key is no error and leaves the caller's value as it was; the
// entries of spent are required. It keeps references, so the table and the source name must
// outlive it.
class Reader {
 public:
  Reader(const toml::table& table, const std::string& source, std::string* error)
      : table_(table), source_(source), error_(error) {}

  bool text(const char* key, std::string* value) {
    const toml::node* node = table_.get(key);
    if (node == nullptr) return true;
    if (!node->is_string()) return fail(key, "must be a string");
    *value = node->as_string()->get();
    return true;
  }
  bool texts(const char* key, std::vector<std::string>* values) {
    const toml::node* node = table_.get(key);
    if (node == nullptr) return true;
    const toml::array* list = node->as_array();
    if (list == nullptr) return fail(key, "must be a list of strings");
    values->clear();
    for (const toml::node& entry : *list) {
      if (!entry.is_string()) return fail(key, "must be a list of strings");
      values->push_back(entry.as_string()->get());
    }
    return true;
  }
  // A width and a height.
  bool lengths(const char* key, uint32_t* width, uint32_t* height) {
    const toml::node* node = table_.get(key);
    if (node == nullptr) return true;
    const toml::array* list = node->as_array();
    uint32_t found[2] = {};
    bool good = list != nullptr && list->size() == 2;
    // Testing good first keeps a missing or wrongly sized list from being indexed. Both numbers go
    // to found, so [640, -1] changes neither width nor height.
    for (size_t i = 0; good && i < 2; ++i) good = count(*list->get(i), &found[i]);
    if (!good) return fail(key, "must be a width and a height: [W, H]");
    *width = found[0];
    *height = found[1];
    return true;
  }
  // An entry of the table spent.
  bool count(const char* key, const toml::table& spent, uint32_t* value) {
    const toml::node* node = spent.get(key);
    if (node == nullptr || !count(*node, value)) {
      return fail(std::string("spent.") + key, "must be a whole number from 0 to 4294967295");
    }
    return true;
  }
  bool seconds(const char* key, const toml::table& spent, double* value) {
    const toml::node* node = spent.get(key);
    // value<double>() also takes an integer, so seconds = 12 is accepted. TOML can write inf and
    // nan as well, hence the test for a finite number below.
    const std::optional<double> found = node == nullptr ? std::nullopt : node->value<double>();
    if (!found || !std::isfinite(*found) || *found < 0) {
      return fail(std::string("spent.") + key, "must be a number of seconds, 0 or more");
    }
    *value = *found;
    return true;
  }
  bool fail(const std::string& key, const std::string& what) {
    *error_ = source_ + ": " + key + " " + what;
    // Always false, so that a check can report and leave in one return statement.
    return false;
  }

 private:
  static bool count(const toml::node& node, uint32_t* value) {
    const toml::value<int64_t>* whole = node.as_integer();
    // The range is tested on the 64-bit value, before the cast could turn 4294967296 into 0. A
    // float such as 3.0 is not an integer node and is refused.
    if (whole == nullptr || whole->get() < 0 || whole->get() > UINT32_MAX) return false;
    *value = static_cast<uint32_t>(whole->get());
    return true;
  }

  const toml::table& table_;
  const std::string& source_;
  std::string* error_;
};

}  // namespace

std::string formatResumeRecord(const ResumeRecord& r) {
  std::string text =
      "# How evopic --target started the run in this folder. evopic --resume with this\n"
      "# folder reads it to go on with the run as it would have gone on without the\n"
      "# break: the same options, and the rest of the same time budget.\n\n";
  text += "options = [";
  for (size_t i = 0; i < r.options.size(); ++i) text += (i ? ", " : "") + quoted(r.options[i]);
  text += "]\n";
  text += "target = " + quoted(r.target) + "\n";
  text += "targetName = " + quoted(r.targetName) + "\n";
  // Without a working copy the sizes are left out along with the name, and reading leaves them at
  // 0.
  if (!r.originalName.empty()) {
    text += "originalName = " + quoted(r.originalName) + "\n";
    text +=
        "fullSize = [" + std::to_string(r.fullWidth) + ", " + std::to_string(r.fullHeight) + "]\n";
    text += "workingSize = [" + std::to_string(r.workingWidth) + ", " +
            std::to_string(r.workingHeight) + "]\n";
  }
  // This table has to come last: in TOML, a key written after the [spent] header would belong to
  // spent.
  if (r.hasSpent) {
    text +=
        "\n# The time the run had spent when it wrote its newest checkpoint, after\n"
        "# `individuals` individuals.\n"
        "[spent]\n"
        "individuals = " +
        std::to_string(r.spentIndividuals) + "\nseconds = " + realText(r.spentSeconds) +
        "\ncpuSeconds = " + realText(r.spentCpuSeconds) + "\n";
  }
  return text;
}

bool parseResumeRecord(const std::string& text, const std::string& source, ResumeRecord* record,
                       std::string* error) {
  // With exceptions turned off the result holds either a table or an error, so it is tested before
  // table() is used.
  toml::parse_result parsed = toml::parse(text, source);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    *error =
        source + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    return false;
  }
  const toml::table& table = parsed.table();
  // Filled in place of *record, which therefore stays untouched when a later key fails.
  ResumeRecord r;
  Reader read(table, source, error);
  // The chain stops at the first key that fails, so the message in *error is about that one.
  if (!read.texts("options", &r.options) || !read.text("target", &r.target) ||
      !read.text("targetName", &r.targetName) || !read.text("originalName", &r.originalName) ||
      !read.lengths("fullSize", &r.fullWidth, &r.fullHeight) ||
      !read.lengths("workingSize", &r.workingWidth, &r.workingHeight)) {
    return false;
  }
  if (const toml::node* spent = table.get("spent")) {
    const toml::table* figures = spent->as_table();
    if (figures == nullptr) return read.fail("spent", "must be a table");
    // A spent table must carry all three figures; without the table hasSpent stays false.
    r.hasSpent = true;
    if (!read.count("individuals", *figures, &r.spentIndividuals) ||
        !read.seconds("seconds", *figures, &r.spentSeconds) ||
        !read.seconds("cpuSeconds", *figures, &r.spentCpuSeconds)) {
      return false;
    }
  }
  *record = r;
  return true;
}

std::vector<std::vector<std::string>> groupOptions(const std::vector<std::string>& words) {
  std::vector<std::vector<std::string>> options;
  for (const std::string& word : words) {
    // Only a leading "--" starts a group, so -5 stays a value: --a 1 -5 --b gives {--a, 1, -5} and
    // {--b}. A value word at the very front opens a group of its own, as there is no last group to
    // add it to.
    if (word.rfind("--", 0) == 0 || options.empty()) {
      options.push_back({word});
    } else {
      options.back().push_back(word);
    }
  }
  return options;
}

std::vector<std::string> mergeOptions(const std::vector<std::string>& recorded,
                                      const std::vector<std::string>& given) {
  std::vector<std::vector<std::string>> merged = groupOptions(recorded);
  for (const std::vector<std::string>& option : groupOptions(given)) {
    bool replaced = false;
    for (std::vector<std::string>& old : merged) {
      // Groups are never empty, so the first word exists and serves as the name. The whole group
      // is replaced, values included: recorded --a 1 2 with given --a 3 leaves --a 3 in the old
      // place.
      if (old[0] == option[0]) {
        old = option;
        replaced = true;
      }
    }
    // Appended groups are searched too, so when a new option is given twice the later one wins.
    if (!replaced) merged.push_back(option);
  }
  std::vector<std::string> words;
  for (const std::vector<std::string>& option : merged) {
    words.insert(words.end(), option.begin(), option.end());
  }
  return words;
}

}  // namespace evopic

// The text form of a flat program (program/text_form.h), written and read
// directly on the array: the same text the element tree wrote.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "program/Program.h"
#include "program/text_form.h"
#include "vector/GraphicObject.h"
#include "vector/numeric.h"

namespace evopic {

namespace {

// Writing ------------------------------------------------------------------------

// Writes into a buffer that is long enough for any text of the program (the
// longest entry, a slot's number, takes 21 characters with its comma; an
// element's own characters fewer than 24), so that no character is checked
// for room.
class TextWriter {
 public:
  TextWriter(const Program& program, std::string& out)
      : program_(program),
        out_(out),
        length_(size_t{program.slotCount()} * 22 + size_t{program.size()} * 24),
        buffer_(new char[length_]),
        at_(buffer_.get()),
        end_(buffer_.get() + length_) {}
  // Appends the text written to out.
  void finish() { out_.append(buffer_.get(), static_cast<size_t>(at_ - buffer_.get())); }

  void open(uint32_t i) {
    const Slot* own = program_.slotData() + program_.firstSlot(i);
    switch (program_.kind(i)) {
      case NodeKind::kPoint: {
        put("p(", 2);
        const Slot* color = writeVector(own);
        *at_++ = ',';
        writeVector(color);
        *at_++ = ')';
        break;
      }
      case NodeKind::kConc:
        put("conc(", 5);
        break;
      default: {
        // An Area/Function is numbered before anything of it is written; its
        // list vectors read only the variables of the elements around it, so
        // its own number is in scope for its sub-object alone.
        put(program_.kind(i) == NodeKind::kArea ? "for(x" : "fun(x", 5);
        ++counter_;
        number(counter_);
        *at_++ = ',';
        const uint32_t vectors = program_.node(i).vectors;
        if (vectors == 0) {
          put("_,", 2);
        } else {
          *at_++ = '{';
          for (uint32_t k = 0; k < vectors; ++k) {
            if (k > 0) *at_++ = ',';
            own = writeVector(own);
          }
          put("},", 2);
        }
        numbers_.push_back(counter_);
      }
    }
  }
  void between(uint32_t) { *at_++ = ','; }
  void close(uint32_t i) {
    if (program_.kind(i) == NodeKind::kPoint) return;
    *at_++ = ')';
    if (program_.kind(i) != NodeKind::kConc) numbers_.pop_back();
  }

 private:
  void put(const char* text, size_t n) {
    std::memcpy(at_, text, n);
    at_ += n;
  }
  template <typename Int>
  void number(Int value) {
    at_ = std::to_chars(at_, end_, value).ptr;
  }

  // Writes the vector whose head is at `head`; returns the entry after it.
  const Slot* writeVector(const Slot* head) {
    *at_++ = '(';
    for (uint32_t k = 1; k <= head->number; ++k) {
      if (k > 1) *at_++ = ',';
      const Slot& s = head[k];
      if (s.isValue()) {
        number(truncToInt64(s.constant));
        continue;
      }
      // A variable entry names the element whose variable it reads by that
      // element's number; a slot that reads none writes the "x" alone.
      *at_++ = 'x';
      if (s.number < numbers_.size()) number(numbers_[numbers_.size() - 1 - s.number]);
    }
    *at_++ = ')';
    return head + head->number + 1;
  }

  const Program& program_;
  std::string& out_;
  size_t length_;
  std::unique_ptr<char[]> buffer_;
  char* at_;
  char* end_;
  unsigned counter_ = 0;
  // The numbers of the Area/Function elements around the element being
  // written, the outermost first.
  std::vector<unsigned> numbers_;
};

// Reading ------------------------------------------------------------------------

// Numbers in a text beyond this make the text malformed (the bound the
// tree's vectors and elements apply).
constexpr int64_t kLargestTextNumber = 4294967295LL;

class TextReader {
 public:
  TextReader(std::istream& in, Program& program) : in_(in), program_(program) {}

  // The element whose prefix comes next, and its text.
  bool element() {
    NodeKind kind;
    if (!prefix(&kind)) return false;
    switch (kind) {
      case NodeKind::kPoint:
        return point();
      case NodeKind::kConc:
        return conc();
      default:
        return listObject(kind);
    }
  }

 private:
  bool next(char& c) { return static_cast<bool>(in_ >> c); }
  // Consumes n characters without looking at them.
  bool skip(int n) {
    char c;
    for (int i = 0; i < n; ++i) {
      if (!next(c)) return false;
    }
    return true;
  }

  // Only the characters that tell the kinds apart are compared; the rest of
  // a prefix ("conc(", "p(", "fun(", "for(") is consumed unseen.
  bool prefix(NodeKind* kind) {
    char c;
    if (!next(c)) return false;
    switch (c) {
      case 'c':
        *kind = NodeKind::kConc;
        return skip(4);
      case 'p':
        *kind = NodeKind::kPoint;
        return skip(1);
      case 'f': {
        char d;
        if (!next(d) || (d != 'u' && d != 'o') || !skip(2)) return false;
        *kind = d == 'u' ? NodeKind::kFunction : NodeKind::kArea;
        return true;
      }
      default:
        return false;
    }
  }

  // Reading stops at the first thing that cannot be read: the whole program
  // is refused then, wherever the rest of its text would have led.

  bool point() {
    point_.clear();
    char c;
    if (!vector(point_, 2) || !next(c) || !vector(point_, 3) || !next(c)) return false;
    program_.append(NodeKind::kPoint, point_.data(), static_cast<uint32_t>(point_.size()), 2);
    return true;
  }

  bool conc() {
    // Each child's text is followed by one character, "," after the left and
    // ")" after the right, consumed without looking at it.
    TextDepthGuard depth;
    if (!depth.ok()) return false;
    char c;
    if (!element() || !next(c) || !element() || !next(c)) return false;
    program_.append(NodeKind::kConc, nullptr, 0, 0);
    return true;
  }

  bool listObject(NodeKind kind) {
    TextDepthGuard depth;
    if (!depth.ok()) return false;
    char c;
    // The "x" is consumed unseen; the number runs up to the next ",".
    if (!next(c) || !next(c)) return false;
    int64_t number = 0;
    while (c != ',') {
      number = number * 10 + GraphicObject::charToInt(c);
      if (number > kLargestTextNumber || number < -kLargestTextNumber) return false;
      if (!next(c)) return false;
    }
    // The own list vectors are kept aside until the sub-object is read: in
    // the array they follow it. They see only the variables around the
    // element; its own is in scope for its sub-object alone.
    const size_t ownFirst = pending_.size();
    uint32_t vectors = 0;
    if (!next(c)) return false;
    if (c != '_' && c != '}') {
      do {
        ++vectors;
        if (!vector(pending_, kind == NodeKind::kArea ? 2 : 3) || !next(c)) return false;
      } while (c != '}');
    }
    if (!next(c)) return false;  // ","
    numbers_.push_back(number);
    const bool subRead = element();
    numbers_.pop_back();
    if (!subRead || !next(c)) return false;  // ")"
    program_.append(kind, pending_.data() + ownFirst,
                    static_cast<uint32_t>(pending_.size() - ownFirst), vectors);
    pending_.resize(ownFirst);
    return true;
  }

  // The characters of one number up to "," or ")"; each is a digit
  // (charToInt, so a stray character counts -1). False at the end of the
  // text or when the number leaves the range a slot can hold.
  bool readNumber(char first, int64_t& value, char& terminator) {
    value = 0;
    bool inRange = true;
    char c = first;
    while (c != ',' && c != ')') {
      value = value * 10 + GraphicObject::charToInt(c);
      if (value > kLargestTextNumber || value < -kLargestTextNumber) {
        inRange = false;
        value = 0;
      }
      if (!next(c)) return false;
    }
    terminator = c;
    return inRange;
  }

  // Appends a vector of `slots` slots holding 0, read from its text: each
  // entry fills the slot at its place (entries past the slots are read and
  // dropped), and a text of fewer entries leaves that many slots.
  bool vector(std::vector<Slot>& out, uint32_t slots) {
    char c;
    if (!next(c) || c != '(') return false;
    const size_t head = out.size();
    out.push_back(Slot::head(slots));
    out.resize(head + 1 + slots, Slot::value(0));
    uint32_t entries = 0;
    char terminator = 0;
    while (terminator != ')') {
      if (!next(c)) return false;
      ++entries;
      Slot* slot = entries <= slots ? &out[head + entries] : nullptr;
      int64_t value;
      if (c == 'x') {
        if (!next(c) || !readNumber(c, value, terminator)) return false;
        // The outermost element around with that number; none found leaves
        // the slot as it was.
        for (size_t k = 0; k < numbers_.size(); ++k) {
          if (numbers_[k] != value) continue;
          if (slot) *slot = Slot::variable(static_cast<uint32_t>(numbers_.size() - 1 - k));
          break;
        }
        continue;
      }
      const bool negative = c == '-';
      if (negative && !next(c)) return false;
      if (!readNumber(c, value, terminator)) return false;
      if (negative) value = -value;
      if (value > INT32_MAX || value < INT32_MIN) return false;
      if (slot) *slot = Slot::value(static_cast<double>(value));
    }
    if (entries < slots) {
      out.resize(head + 1 + entries);
      out[head].number = entries;
    }
    return true;
  }

  std::istream& in_;
  Program& program_;
  // The numbers of the Area/Function elements around the element being
  // read, the outermost first.
  std::vector<int64_t> numbers_;
  // The list vectors of the Area/Function elements being read.
  std::vector<Slot> pending_;
  std::vector<Slot> point_;
};

}  // namespace

void Program::store(std::string& out) const {
  if (empty()) return;
  TextWriter writer(*this, out);
  walkInTextOrder(*this, root(), writer);
  writer.finish();
}

void Program::store(std::ostream& out) const {
  std::string text;
  store(text);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string textOf(const Program& program) {
  std::string text;
  program.store(text);
  return text;
}

bool Program::restore(std::istream& in) {
  clear();
  TextReader reader(in, *this);
  if (reader.element()) return true;
  clear();
  return false;
}

}  // namespace evopic

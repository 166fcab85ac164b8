#include "vector/Vector.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ostream>

#include "vector/numeric.h"

Vector::Vector() = default;

Vector::Vector(unsigned n) { resizeSlots(n); }

std::vector<VariableRemap::Pair>& VariableRemap::active() {
  thread_local std::vector<Pair> pairs;
  return pairs;
}

double* VariableRemap::map(double* variable) {
  const std::vector<Pair>& pairs = active();
  for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
    if (pair->from == variable) return pair->to;
  }
  return variable;
}

Vector::Vector(const Vector& other) : GraphicObject(other) {
  if (other.numberOfSlots_ <= kInlineSlots) {
    std::copy(other.slots_, other.slots_ + other.numberOfSlots_, inline_);
    numberOfSlots_ = other.numberOfSlots_;
    variables_ = other.variables_;
  } else {
    assignSlots(other);
  }
  if (variables_ == 0 || !VariableRemap::any()) return;
  for (unsigned i = 0; i < numberOfSlots_; ++i) {
    if (!slots_[i].isValue) slots_[i].variable = VariableRemap::map(slots_[i].variable);
  }
}

Vector::~Vector() = default;

void Vector::resizeSlots(unsigned n) {
  if (n <= kInlineSlots) {
    if (slots_ != inline_) std::copy(slots_, slots_ + std::min(n, numberOfSlots_), inline_);
    slots_ = inline_;
    heap_.reset();
  } else if (n > numberOfSlots_ || slots_ == inline_) {
    std::unique_ptr<VectorSlot[]> grown(new VectorSlot[n]);
    std::copy(slots_, slots_ + std::min(n, numberOfSlots_), grown.get());
    heap_ = std::move(grown);
    slots_ = heap_.get();
  }
  for (unsigned i = numberOfSlots_; i < n; ++i) slots_[i] = VectorSlot();
  numberOfSlots_ = n;
  countVariables();
}

void Vector::countVariables() {
  variables_ = 0;
  for (unsigned i = 0; i < numberOfSlots_; ++i) variables_ += !slots_[i].isValue;
}

void Vector::assignSlots(const Vector& other) {
  numberOfSlots_ = 0;
  resizeSlots(other.numberOfSlots_);
  std::copy(other.slots_, other.slots_ + other.numberOfSlots_, slots_);
  variables_ = other.variables_;
}

int Vector::findValueSlot(unsigned n) const {
  if (n == 0) return -1;
  unsigned count = 0;
  for (unsigned i = 0; i < numberOfSlots_; ++i) {
    if (slots_[i].isValue && ++count == n) return static_cast<int>(i);
  }
  return -1;
}

int Vector::findVariableSlot(unsigned n) const {
  if (n == 0) return -1;
  unsigned count = 0;
  for (unsigned i = 0; i < numberOfSlots_; ++i) {
    if (!slots_[i].isValue && ++count == n) return static_cast<int>(i);
  }
  return -1;
}

int Vector::getValue(unsigned n) const {
  int i = findValueSlot(n);
  return i < 0 ? 0 : evopic::truncToInt32(slots_[i].constant);
}

double* Vector::getVariable(unsigned n) const {
  int i = findVariableSlot(n);
  return i < 0 ? nullptr : slots_[i].variable;
}

bool Vector::setValueToValue(unsigned n, int value) {
  int i = findValueSlot(n);
  if (i < 0) return false;
  slots_[i].constant = value;
  return true;
}

bool Vector::setValueToVariable(unsigned n, double* variable) {
  int i = findValueSlot(n);
  if (i < 0) return false;
  slots_[i] = VectorSlot{false, 0.0, variable};
  ++variables_;
  return true;
}

bool Vector::setVariableToVariable(unsigned n, double* variable) {
  int i = findVariableSlot(n);
  if (i < 0) return false;
  slots_[i].variable = variable;
  return true;
}

unsigned Vector::setVariableToVariable(double* oldVariable, double* newVariable) {
  // A value slot's constant lives in the slot itself, so only variable slots
  // can refer to a defined variable.
  unsigned changed = 0;
  for (unsigned i = 0; i < numberOfSlots_; ++i) {
    if (!slots_[i].isValue && slots_[i].variable == oldVariable) {
      slots_[i].variable = newVariable;
      ++changed;
    }
  }
  return changed;
}

bool Vector::setVariableToValue(unsigned n, int value) {
  int i = findVariableSlot(n);
  if (i < 0) return false;
  slots_[i] = VectorSlot{true, static_cast<double>(value), nullptr};
  --variables_;
  return true;
}

bool Vector::changeValueAbout(unsigned n, int difference) {
  int i = findValueSlot(n);
  if (i < 0) return false;
  slots_[i].constant += difference;
  return true;
}

bool Vector::isUsedVariable(const double* variable) const {
  for (unsigned i = 0; i < numberOfSlots_; ++i) {
    if (!slots_[i].isValue && slots_[i].variable == variable) return true;
  }
  return false;
}

void Vector::operator=(const GraphicObject* other) {
  const Vector* source = static_cast<const Vector*>(other);
  if (source == this) return;
  assignSlots(*source);
}

bool Vector::equalValue(const GraphicObject* other) const {
  if (other->kind() != kind()) return false;
  const Vector* o = static_cast<const Vector*>(other);
  for (unsigned i = 0; i < numberOfSlots_; ++i) {
    // A slot missing in the other vector counts as a variable slot with no variable.
    const VectorSlot missing{false, 0.0, nullptr};
    const VectorSlot& theirs = i < o->numberOfSlots_ ? o->slots_[i] : missing;
    const VectorSlot& mine = slots_[i];
    if (mine.isValue != theirs.isValue) return false;
    if (mine.isValue ? mine.constant != theirs.constant : mine.variable != theirs.variable)
      return false;
  }
  return true;
}

bool Vector::store(unsigned& /*counter*/, std::ostream& out) const {
  // A program's text is mostly these numbers, and it is written at every new
  // best: the slots are spelled into a buffer with std::to_chars, which writes
  // the same plain decimal digits as the stream, and the buffer goes out in
  // few writes.
  char buffer[256];
  char* end = buffer;
  *end++ = '(';
  for (unsigned i = 0; i < numberOfSlots_; ++i) {
    // Room for a comma, an x and the longest number.
    if (end > buffer + sizeof buffer - 24) {
      out.write(buffer, end - buffer);
      end = buffer;
    }
    if (i > 0) *end++ = ',';
    const VectorSlot& s = slots_[i];
    if (s.isValue) {
      end = std::to_chars(end, buffer + sizeof buffer, evopic::truncToInt64(s.constant)).ptr;
    } else {
      *end++ = 'x';
      if (s.variable) {
        end = std::to_chars(end, buffer + sizeof buffer, evopic::truncToUint32(*s.variable)).ptr;
      }
    }
  }
  *end++ = ')';
  out.write(buffer, end - buffer);
  return true;
}

namespace {

// Numbers in a text larger than this make the text malformed.
constexpr int64_t kLargestTextNumber = 4294967295LL;

// Reads the characters of one number up to "," or ")"; each is a digit
// (charToInt, so a stray character counts -1). Returns false at the end of the
// text or when the number leaves the range a slot can hold.
bool readNumber(std::istream& in, char first, int64_t& value, char& terminator) {
  value = 0;
  bool inRange = true;
  char c = first;
  while (c != ',' && c != ')') {
    value = value * 10 + GraphicObject::charToInt(c);
    if (value > kLargestTextNumber || value < -kLargestTextNumber) {
      inRange = false;
      value = 0;
    }
    if (!(in >> c)) return false;
  }
  terminator = c;
  return inRange;
}

}  // namespace

bool Vector::restore(std::istream& in, VariableList& variables) {
  // Slots may change kind on the way, whether the text is read to its end or not.
  const bool ok = restoreSlots(in, variables);
  countVariables();
  return ok;
}

bool Vector::restoreSlots(std::istream& in, VariableList& variables) {
  char c;
  if (!(in >> c) || c != '(') return false;
  unsigned entries = 0;
  char terminator = 0;
  bool ok = true;
  while (terminator != ')') {
    if (!(in >> c)) return false;
    ++entries;
    const bool slotExists = entries <= numberOfSlots_;
    VectorSlot* slot = slotExists ? &slots_[entries - 1] : nullptr;
    if (c == 'x') {
      if (!(in >> c)) return false;
      int64_t k;
      if (!readNumber(in, c, k, terminator)) return false;
      auto found = std::find_if(variables.begin(), variables.end(),
                                [k](double* v) { return evopic::truncToInt64(*v) == k; });
      if (found != variables.end() && slot) *slot = VectorSlot{false, 0.0, *found};
    } else {
      bool negative = c == '-';
      if (negative && !(in >> c)) return false;
      int64_t value;
      if (!readNumber(in, c, value, terminator)) return false;
      if (negative) value = -value;
      if (value > INT32_MAX || value < INT32_MIN) ok = false;
      if (slot) *slot = VectorSlot{true, static_cast<double>(value), nullptr};
    }
  }
  if (entries < numberOfSlots_) resizeSlots(entries);
  return ok;
}

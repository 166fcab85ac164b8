/*
 * Expands EVOPIC_PARAMETERS into one constant vector that drives lookups in both directions: from
 * a key to its place in the record, and from an array index back to the key that covers it. The
 * typed accessors take an entry found this way and turn it into a raw index access on a Parameter.
 * The two reporting functions go the other way, from stored values or file bytes to a readable
 * name, and fall back to array and index where no key applies.
 */
#include "config/parameter_table.h"

#include <cstring>

namespace {

using K = ParameterKind;

// The kind word of the list is pasted onto K::k, so each kind used there needs an enumerator of
// the same spelling in ParameterKind.
#define EVOPIC_ONE_ENTRY(name, Name, kind, index, meaning, example) \
  {#name, K::k##kind, index, 1, meaning, example},
#define EVOPIC_LIST_ENTRY(name, Name, kind, index, length, meaning, example) \
  {#name, K::k##kind, index, length, meaning, example},
// Filled at program start, so a static initialiser in another source file may run before it and
// find it empty. Nothing changes it afterwards, which keeps the entry pointers handed out by the
// lookups valid.
const std::vector<ParameterEntry> kEntries = {
    EVOPIC_PARAMETERS(EVOPIC_ONE_ENTRY, EVOPIC_LIST_ENTRY)};
#undef EVOPIC_ONE_ENTRY
#undef EVOPIC_LIST_ENTRY

// The entry that covers index i of the array of kind, or nullptr.
const ParameterEntry* entryAt(ParameterKind kind, unsigned i) {
  for (const ParameterEntry& e : kEntries) {
    // The range is half open: operationWeight has index 10 and length 19, so it covers 10 to 28,
    // and 29 already belongs to no entry.
    if (e.kind == kind && i >= e.index && i < e.index + e.length) return &e;
  }
  return nullptr;
}

// Whether index i of the array of kind lies in some named entry.
bool named(ParameterKind kind, unsigned i) { return entryAt(kind, i) != nullptr; }

// The array of each kind, as the record calls it.
const char* arrayName(ParameterKind kind) {
  switch (kind) {
    case K::kCount:
      return "intParameter";
    case K::kReal:
      return "doubleParameter";
    case K::kWeight:
      return "selectionParameter";
    case K::kName:
      return "namesParameter";
    case K::kSwitch:
      break;
  }
  return "boolParameter";
}

std::string unnamedEntry(ParameterKind kind, unsigned i) {
  return std::string(arrayName(kind)) + "[" + std::to_string(i) + "]";
}

// The array and index that byte offset of the file form lies in.
struct Slot {
  ParameterKind kind;
  unsigned index;
};

// Each test relies on the earlier ones having returned, so the tests must stay in file order. The
// divisions drop the position inside a value: offset 707 gives (707 - 600) / 8 = 13, that is
// selectionParameter[13]. Offsets must be below kFileSize, or the last line yields an index past
// boolParameter.
Slot slotAt(unsigned offset) {
  using P = Parameter;
  if (offset < P::kDoubleOffset) return {K::kCount, (offset - P::kIntOffset) / 4};
  if (offset < P::kSelectionOffset) return {K::kReal, (offset - P::kDoubleOffset) / 8};
  if (offset < P::kNameOffset) return {K::kWeight, (offset - P::kSelectionOffset) / 8};
  if (offset < P::kBoolOffset) return {K::kName, (offset - P::kNameOffset) / P::kNameBytes};
  return {K::kSwitch, offset - P::kBoolOffset};
}

}  // namespace

const std::vector<ParameterEntry>& parameterEntries() { return kEntries; }

const ParameterEntry* findParameterEntry(const std::string& name) {
  for (const ParameterEntry& e : kEntries) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

uint32_t entryCount(const Parameter& p, const ParameterEntry& e) { return p.getInt(e.index); }

void setEntryCount(Parameter& p, const ParameterEntry& e, uint32_t value) {
  p.setInt(e.index, value);
}

// Any kind but kReal is read from selectionParameter, and k is not checked against the entry's
// length.
double entryReal(const Parameter& p, const ParameterEntry& e, unsigned k) {
  return e.kind == K::kReal ? p.getDouble(e.index + k) : p.getSelection(e.index + k);
}

void setEntryReal(Parameter& p, const ParameterEntry& e, unsigned k, double value) {
  if (e.kind == K::kReal) {
    p.setDouble(e.index + k, value);
  } else {
    p.setSelection(e.index + k, value);
  }
}

const char* entryName(const Parameter& p, const ParameterEntry& e) { return p.getName(e.index); }

void setEntryName(Parameter& p, const ParameterEntry& e, const char* value) {
  p.setNamesParameter(e.index, value);
}

bool entrySwitch(const Parameter& p, const ParameterEntry& e) { return p.getBool(e.index); }

void setEntrySwitch(Parameter& p, const ParameterEntry& e, bool value) {
  p.setBool(e.index, value);
}

std::vector<std::string> unnamedEntriesInUse(const Parameter& p) {
  std::vector<std::string> found;
  auto note = [&found](ParameterKind kind, unsigned i) { found.push_back(unnamedEntry(kind, i)); };
  for (unsigned i = 0; i < Parameter::kInts; ++i) {
    if (!named(K::kCount, i) && p.getInt(i) != 0) note(K::kCount, i);
  }
  // Compared by bits so that -0.0 and NaN count as set.
  auto nonZero = [](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits != 0;
  };
  for (unsigned i = 0; i < Parameter::kDoubles; ++i) {
    if (!named(K::kReal, i) && nonZero(p.getDouble(i))) note(K::kReal, i);
  }
  for (unsigned i = 0; i < Parameter::kSelections; ++i) {
    if (!named(K::kWeight, i) && nonZero(p.getSelection(i))) note(K::kWeight, i);
  }
  for (unsigned i = 0; i < Parameter::kNames; ++i) {
    if (!named(K::kName, i) && p.getName(i)[0] != '\0') note(K::kName, i);
  }
  for (unsigned i = 0; i < Parameter::kBools; ++i) {
    if (!named(K::kSwitch, i) && p.getBoolByte(i) != 0) note(K::kSwitch, i);
  }
  return found;
}

// Comparing file images makes equality a matter of bits: 0.0 and -0.0 differ, while two NaNs with
// the same bits do not.
std::string parameterDifference(const Parameter& a, const Parameter& b) {
  uint8_t left[Parameter::kFileSize], right[Parameter::kFileSize];
  a.toBytes(left);
  b.toBytes(right);
  for (unsigned offset = 0; offset < Parameter::kFileSize; ++offset) {
    if (left[offset] == right[offset]) continue;
    const Slot slot = slotAt(offset);
    const ParameterEntry* entry = entryAt(slot.kind, slot.index);
    if (entry == nullptr) return unnamedEntry(slot.kind, slot.index);
    if (entry->length == 1) return entry->name;
    // The index is made relative to the list: a first difference at byte 707 is
    // selectionParameter[13], reported as operationWeight[3] because 13 - 10 = 3.
    return std::string(entry->name) + "[" + std::to_string(slot.index - entry->index) + "]";
  }
  return "";
}

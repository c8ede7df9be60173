// The embedded host model over an in-memory store: enumeration, references,
// property texts, saved state, relations; and its launcher and message table.
#include "store/memory_host.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

#include "kovdgm/errors.h"
#include "core/numbers.h"

namespace kovdgm::host {
namespace {

// Status values the calls hand back through their status parameter. A request the host can't meet,
// such as a bad handle or value, gives kStatusFailed, while an unknown diagram number raises
// HostCallError in FindWorkingDiagram.
constexpr int32_t kStatusOk = 0;
constexpr int32_t kStatusFailed = 1;
constexpr char kModelInterface[] = "IKovImf";

// One plain decimal 32-bit integer: optional minus sign and digits, nothing
// else. std::from_chars refuses a plus sign, blanks and out-of-range values.
std::optional<int32_t> ParsePlain32(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// "x y": exactly two plain decimal 32-bit integers joined by one blank.
std::optional<Pair32> ParsePlainPair(std::string_view text) {
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  auto first = ParsePlain32(text.substr(0, blank));
  auto second = ParsePlain32(text.substr(blank + 1));
  if (!first || !second) return std::nullopt;
  return Pair32{*first, *second};
}

// The digits are built backwards from the end of a local array, and assign then copies them into
// the caller's string, whose room can be reused from one call to the next.
void AssignDecimal(std::string& buffer, int32_t value) {
  // A 32-bit number takes at most 11 characters.
  char digits[12];
  char* end = digits + sizeof digits;
  char* start = DecimalBefore(end, value);
  buffer.assign(start, static_cast<size_t>(end - start));
}

void AssignPair(std::string& buffer, const Pair32& pair) {
  // A 32-bit number takes at most 11 characters; the second is written
  // first, from the end, then the blank and the first before it.
  char digits[24];
  char* end = digits + sizeof digits;
  char* start = DecimalBefore(end, pair[1]);
  *--start = ' ';
  start = DecimalBefore(start, pair[0]);
  buffer.assign(start, static_cast<size_t>(end - start));
}

// Puts the value text of a readable property into `buffer`, reusing its
// room; false, and the buffer untouched, for a property the symbol cannot
// give. Connections have no geometry and read as "0 0".
bool AssignPropertyText(const Symbol& symbol, int32_t property_code,
                        std::string& buffer) {
  switch (property_code) {
    case kPropertyType:
      AssignDecimal(buffer, symbol.type);
      return true;
    case kPropertyPosition:
      if (IsConnectionType(symbol.type)) buffer.assign("0 0");
      else AssignPair(buffer, symbol.position);
      return true;
    case kPropertySize:
      if (IsConnectionType(symbol.type)) buffer.assign("0 0");
      else AssignPair(buffer, symbol.size);
      return true;
    case kPropertyName:
      buffer.assign(symbol.name);
      return true;
    case kPropertyId:
      AssignDecimal(buffer, symbol.id);
      return true;
    // The name label has no case here, so SetSymbolProperty can store it but GetSymbolProperty
    // can't read it back.
    default:
      return false;
  }
}

// Stores `pair` under a writable geometry property. A connection has no
// geometry to store, so writing one fails rather than being lost on save.
bool StoreGeometry(Symbol& symbol, int32_t property_code, const Pair32& pair) {
  if (IsConnectionType(symbol.type)) return false;
  switch (property_code) {
    case kPropertyPosition:
      symbol.position = pair;
      return true;
    case kPropertySize:
      symbol.size = pair;
      return true;
    case kPropertyNameLabel:
      symbol.label = pair;
      return true;
    default:
      return false;
  }
}

// The key of a symbol id within a diagram number.
uint64_t DiagramIdKey(int32_t diagram_number, int32_t id) {
  // Diagram 2 and id 5 give 0x0000000200000005. Both numbers go through uint32_t first, since sign
  // extension of a negative id would otherwise overwrite the diagram's half of the key.
  return (uint64_t{static_cast<uint32_t>(diagram_number)} << 32) |
         static_cast<uint32_t>(id);
}

// Answers a relation that has at most one item. A stored 0 means there is none, so it ends the
// enumeration with found at 0.
void AnswerOne(int32_t value, int32_t& found, int32_t& end) {
  found = value;
  end = value == 0 ? 1 : 0;
}

}  // namespace

MemoryHost::MemoryHost(DiagramStore store, int32_t active_diagram)
    : working_(std::move(store)), active_diagram_(active_diagram) {
  index_ = IndexOf(working_);
}

MemoryHost::MemoryHost(DiagramStore store, int32_t active_diagram,
                       std::shared_ptr<const SymbolIndex> index)
    : working_(std::move(store)), active_diagram_(active_diagram), index_(std::move(index)) {}

// Sizes the table to a power of two at least twice `count`, and empties it. For 10 symbols, room
// grows 8, 16, 32 and shift_ falls 61, 60, 59, so that a hash shifted by shift_ is always a slot
// number below room. At most half the slots fill up if no more than `count` keys are added, which
// guarantees the probing in Add and Find an empty slot to stop at.
void MemoryHost::PlaceIndex::Reserve(size_t count) {
  size_t room = 8;
  shift_ = 61;
  while (room < 2 * count) {
    room *= 2;
    --shift_;
  }
  // A free slot is known by kNoIndex in its place and not by its key, because 0 is a possible key.
  slots_.assign(room, Slot{0, SymbolPlace{0, kNoIndex}});
}

size_t MemoryHost::PlaceIndex::SlotOf(uint64_t key) const {
  // Fibonacci hashing: the high bits of the product spread nearby ids.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

// Linear probing: from the key's own slot, step on to the next until a free one turns up, wrapping
// at the end through the mask. Reserve must have run first, as an empty table has no slot to try.
void MemoryHost::PlaceIndex::Add(uint64_t key, SymbolPlace place) {
  const size_t mask = slots_.size() - 1;
  for (size_t s = SlotOf(key);; s = (s + 1) & mask) {
    Slot& slot = slots_[s];
    if (slot.place.index == kNoIndex) {
      slot = Slot{key, place};
      return;
    }
    // The first place added for a key wins, so a repeated id keeps leading to its first symbol in
    // document order.
    if (slot.key == key) return;
  }
}

const MemoryHost::SymbolPlace* MemoryHost::PlaceIndex::Find(
    uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t s = SlotOf(key);; s = (s + 1) & mask) {
    const Slot& slot = slots_[s];
    // Add would have used this free slot for the key, so reaching it proves the key absent. This
    // holds because entries are not removed one by one.
    if (slot.place.index == kNoIndex) return nullptr;
    if (slot.key == key) return &slot.place;
  }
}

std::shared_ptr<const MemoryHost::SymbolIndex> MemoryHost::IndexOf(const DiagramStore& store) {
  const std::vector<Diagram>& diagrams = store.diagrams();
  size_t symbol_count = 0;
  for (const Diagram& diagram : diagrams) symbol_count += diagram.symbols.size();
  if (symbol_count >= 0x7FFFFFFFu) {
    throw HostCallError("the document has too many symbols for a host");
  }
  auto index = std::make_shared<SymbolIndex>();
  index->places.Reserve(symbol_count);
  index->indexes.Reserve(symbol_count);
  for (size_t d = 0; d < diagrams.size(); ++d) {
    for (size_t i = 0; i < diagrams[d].symbols.size(); ++i) {
      int32_t id = diagrams[d].symbols[i].id;
      SymbolPlace place{static_cast<uint32_t>(d), static_cast<uint32_t>(i)};
      index->places.Add(static_cast<uint32_t>(id), place);
      index->indexes.Add(DiagramIdKey(diagrams[d].number, id), place);
    }
  }
  return index;
}


void MemoryHost::RevertUnsaved(DiagramStore& store) const {
  std::vector<Diagram>& diagrams = store.diagrams();
  for (auto write = unsaved_.rbegin(); write != unsaved_.rend(); ++write) {
    Symbol& symbol = diagrams[write->diagram_index].symbols[write->index];
    symbol.position = write->position;
    symbol.size = write->size;
    symbol.label = write->label;
  }
  for (const auto& [d, modified] : saved_modified_) diagrams[d].modified = modified;
}

// The saved state is built on the first request and kept until SetSymbolProperty or SaveDiagram
// drops it. A reference obtained here must not be used past either of those.
const DiagramStore& MemoryHost::saved() const {
  if (!saved_) {
    saved_ = working_;
    RevertUnsaved(*saved_);
  }
  return *saved_;
}

// Reverts working_ itself and moves it out, which spares the copy that saved() makes. The host has
// no document left afterwards, so this is the last call to make on it.
DiagramStore MemoryHost::TakeSaved() && {
  RevertUnsaved(working_);
  unsaved_.clear();
  saved_.reset();
  // This points into the diagrams about to be moved away, so it must not outlive them here.
  last_diagram_ = nullptr;
  return std::move(working_);
}

int MemoryHost::open_reference_count() const {
  return static_cast<int>(open_.size());
}

// `operation` is the name of the host call, used to begin the error's text. The diagram found is
// remembered in last_diagram_.
Diagram& MemoryHost::FindWorkingDiagram(int32_t diagram_id,
                                        const char* operation) {
  Diagram* diagram = working_.FindDiagram(diagram_id);
  if (diagram == nullptr) {
    throw HostCallError(std::string(operation) + ": there is no diagram " +
                        DecimalText(diagram_id));
  }
  last_diagram_ = diagram;
  return *diagram;
}

std::vector<MemoryHost::OpenSymbolEntry>::iterator MemoryHost::FindOpen(
    int32_t reference) {
  // Mostly the reference opened last is the one named.
  if (!open_.empty() && open_.back().reference == reference) {
    return open_.end() - 1;
  }
  // The binary search relies on open_ being sorted by reference. NewReference appends growing
  // numbers and CloseSymbol erases single entries, and both keep that order.
  auto it = std::lower_bound(open_.begin(), open_.end(), reference,
                             [](const OpenSymbolEntry& entry, int32_t r) {
                               return entry.reference < r;
                             });
  return it != open_.end() && it->reference == reference ? it : open_.end();
}

Symbol* MemoryHost::ReferencedSymbol(Diagram& diagram, int32_t reference) {
  auto it = FindOpen(reference);
  // A reference counts only in the diagram it was opened in. Named together with another diagram
  // it is treated as unknown, since its index would pick an unrelated symbol there.
  if (it == open_.end() || it->diagram_number != diagram.number) {
    return nullptr;
  }
  return &diagram.symbols[it->index];
}

int32_t MemoryHost::NewReference(int32_t diagram_number, size_t index) {
  // Checked before the increment, which would overflow at the maximum. Numbers are not reused
  // after a close, so a stale reference can't come to mean a different symbol.
  if (next_reference_ == std::numeric_limits<int32_t>::max()) {
    throw HostCallError("OpenSymbol: no symbol references left");
  }
  int32_t reference = next_reference_++;
  // Larger than every reference handed out before: the order holds.
  open_.push_back(OpenSymbolEntry{reference, diagram_number, index});
  return reference;
}

std::optional<MemoryHost::SymbolPlace> MemoryHost::FindPlace(
    int32_t id) const {
  const SymbolPlace* place = index_->places.Find(static_cast<uint32_t>(id));
  if (place == nullptr) return std::nullopt;
  return *place;
}

std::optional<size_t> MemoryHost::FindIndex(int32_t diagram_number,
                                            int32_t id) const {
  const SymbolPlace* place = index_->indexes.Find(DiagramIdKey(diagram_number, id));
  if (place == nullptr) return std::nullopt;
  return place->index;
}

void MemoryHost::FindNextSymbol(int32_t diagram_id, int32_t previous,
                                const std::string& name_filter,
                                int32_t type_code, int32_t& found,
                                int32_t& end) {
  const Diagram& diagram = WorkingDiagram(diagram_id, "FindNextSymbol");
  // Handles are positions from 1, so the search starts at index `previous`.
  size_t start = previous < 0 ? 0 : static_cast<size_t>(previous);
  // Handle 3 is the symbol at index 2, so continuing after it starts at index 3, whose handle is
  // 4. A `previous` of 0 starts at the first symbol.
  for (size_t i = start; i < diagram.symbols.size(); ++i) {
    const Symbol& symbol = diagram.symbols[i];
    if (type_code != kTypeAny && symbol.type != type_code) continue;
    if (!name_filter.empty() && symbol.name != name_filter) continue;
    if (symbol.hidden_from_layout) continue;
    found = static_cast<int32_t>(i + 1);
    end = 0;
    return;
  }
  found = 0;
  end = 1;
}

void MemoryHost::OpenSymbol(int32_t diagram_id, int32_t handle,
                            int32_t& reference, int32_t& status) {
  const Diagram& diagram = WorkingDiagram(diagram_id, "OpenSymbol");
  // The test for less than 1 comes first, so the cast sees only positive handles. Opening the same
  // symbol twice gives two references, each to be closed on its own.
  if (handle < 1 || static_cast<size_t>(handle) > diagram.symbols.size()) {
    reference = 0;
    status = kStatusFailed;
    return;
  }
  reference = NewReference(diagram_id, static_cast<size_t>(handle - 1));
  status = kStatusOk;
}

void MemoryHost::OpenSymbolById(int32_t diagram_id, int32_t id,
                                int32_t& reference, int32_t& status) {
  WorkingDiagram(diagram_id, "OpenSymbolById");
  std::optional<size_t> index = FindIndex(diagram_id, id);
  // Id 0 stands for no symbol in the relation fields, so it is refused even if the index holds it.
  if (id == 0 || !index) {
    reference = 0;
    status = kStatusFailed;
    return;
  }
  reference = NewReference(diagram_id, *index);
  status = kStatusOk;
}

void MemoryHost::GetSymbolProperty(int32_t diagram_id, int32_t reference,
                                   int32_t property_code, std::string& buffer,
                                   int32_t /*length*/, int32_t& status) {
  const Symbol* symbol = ReferencedSymbol(
      WorkingDiagram(diagram_id, "GetSymbolProperty"), reference);
  // The whole value, whatever the buffer's length: a cut number would be a
  // different number.
  if (symbol == nullptr || !AssignPropertyText(*symbol, property_code, buffer)) {
    status = kStatusFailed;
    return;
  }
  status = kStatusOk;
}

void MemoryHost::SetSymbolProperty(int32_t diagram_id, int32_t reference,
                                   int32_t property_code,
                                   const std::string& text, int32_t& status) {
  Diagram& diagram = WorkingDiagram(diagram_id, "SetSymbolProperty");
  Symbol* symbol = ReferencedSymbol(diagram, reference);
  std::optional<Pair32> pair = ParsePlainPair(text);
  if (symbol == nullptr || !pair) {
    status = kStatusFailed;
    return;
  }
  UnsavedWrite before{
      static_cast<uint32_t>(&diagram - working_.diagrams().data()),
      static_cast<uint32_t>(symbol - diagram.symbols.data()),
      symbol->position, symbol->size, symbol->label};
  if (!StoreGeometry(*symbol, property_code, *pair)) {
    status = kStatusFailed;
    return;
  }
  unsaved_.push_back(before);
  saved_.reset();
  // Until now the working flag was the saved one.
  saved_modified_.emplace(before.diagram_index, diagram.modified);
  diagram.modified = true;
  status = kStatusOk;
}

void MemoryHost::CloseSymbol(int32_t diagram_id, int32_t reference,
                             int32_t& status) {
  WorkingDiagram(diagram_id, "CloseSymbol");
  auto it = FindOpen(reference);
  if (it == open_.end() || it->diagram_number != diagram_id) {
    status = kStatusFailed;
    return;
  }
  open_.erase(it);
  status = kStatusOk;
}

void MemoryHost::RefreshDiagram(int32_t diagram_id, int32_t& status) {
  WorkingDiagram(diagram_id, "RefreshDiagram");
  ++refresh_count_;
  status = kStatusOk;
}

void MemoryHost::SaveDiagram(int32_t diagram_id, int32_t& /*flag*/,
                             int32_t& status) {
  Diagram& diagram = WorkingDiagram(diagram_id, "SaveDiagram");
  diagram.modified = false;
  // The diagram's writes are saved now: they are no longer undone.
  const uint32_t saved_index =
      static_cast<uint32_t>(&diagram - working_.diagrams().data());
  std::erase_if(unsaved_, [saved_index](const UnsavedWrite& write) {
    return write.diagram_index == saved_index;
  });
  saved_modified_.erase(saved_index);
  saved_.reset();
  ++save_count_;
  status = kStatusOk;
}

// Handles of the symbols a group box frames, in `frames` order, each once:
// a repeated id would otherwise send a caller that continues after the last
// handle found round in a circle. Framed symbols of other diagrams have no
// handle here and are left out.
std::vector<int32_t> MemoryHost::FramedHandles(const SymbolPlace& box) const {
  const Diagram& diagram = working_.diagrams()[box.diagram_index];
  std::vector<int32_t> handles;
  for (int32_t framed_id : diagram.symbols[box.index].frames) {
    std::optional<size_t> index = FindIndex(diagram.number, framed_id);
    if (!index) continue;
    int32_t handle = static_cast<int32_t>(*index + 1);
    if (std::find(handles.begin(), handles.end(), handle) == handles.end()) {
      handles.push_back(handle);
    }
  }
  return handles;
}

// The list of handles is rebuilt on each call, and `previous` is looked up in it. With handles 4
// and 7, a previous of 0 finds 4, 4 finds 7, and 7 ends the enumeration.
void MemoryHost::FindFramedSymbol(int32_t previous, int32_t group_box_id,
                                  int32_t& found, int32_t& end) const {
  found = 0;
  end = 1;
  std::optional<SymbolPlace> place = FindPlace(group_box_id);
  if (!place) return;
  std::vector<int32_t> handles = FramedHandles(*place);
  auto next = handles.begin();
  if (previous != 0) {
    next = std::find(handles.begin(), handles.end(), previous);
    // An unknown previous handle ends the enumeration instead of restarting.
    if (next != handles.end()) ++next;
  }
  if (next == handles.end()) return;
  found = *next;
  end = 0;
}

void MemoryHost::FindNextRelated(int32_t previous, int32_t relation_code,
                                 int32_t item_id, int32_t& found,
                                 int32_t& end) {
  // Framed symbols are answered as handles. The relations below answer the value stored in the
  // item, which for a swimlane's pool is an id, so callers must not mix the two.
  if (relation_code == kRelationFramedSymbol) {
    FindFramedSymbol(previous, item_id, found, end);
    return;
  }
  found = 0;
  end = 1;
  std::optional<SymbolPlace> place = FindPlace(item_id);
  // Origin, destination and pool are single items: only a first call finds.
  if (!place || previous != 0) return;
  const Symbol& item =
      working_.diagrams()[place->diagram_index].symbols[place->index];
  // A relation that doesn't suit the item's type, such as the origin of a swimlane, matches no
  // branch below and keeps the "none found" answer set above.
  bool connection = IsConnectionType(item.type);
  if (relation_code == kRelationOrigin && connection) {
    AnswerOne(item.origin, found, end);
  } else if (relation_code == kRelationDestination && connection) {
    AnswerOne(item.destination, found, end);
  } else if (relation_code == kRelationPoolOfSwimlane &&
             item.type == kTypeSwimlane) {
    AnswerOne(item.pool, found, end);
  }
}

void MemoryHost::IsDiagramModified(int32_t& flag) {
  // The call names no diagram, so active_diagram_ decides which one is asked. The flag is that of
  // the working state, including writes not yet saved.
  flag = WorkingDiagram(active_diagram_, "IsDiagramModified").modified ? 1 : 0;
}

HostModel* MemoryLauncher::RequestModel(std::string_view interface_name) {
  // The name must match exactly, and any other gets nullptr. The pointer leads to model_, so the
  // caller doesn't own it.
  return interface_name == kModelInterface ? &model_ : nullptr;
}

std::string MemoryStringTable::GetMessageText(int32_t message_id) {
  switch (message_id) {
    case kMessageSaveQuestion:
      return "The diagram has unsaved changes. Save it before laying it out?";
    case kMessageBoxTitle:
      return "KovDgmLayout";
    case kMessageNoConnection:
      return "The diagram has no connection between two different symbols, "
             "so there is nothing to lay out.";
    case kMessageNoStartSymbol:
      return "No connection starts at a start symbol, so there is nothing to "
             "lay out.";
    // An unknown message number gives an empty text, not an error.
    default:
      return "";
  }
}

}  // namespace kovdgm::host

// Reading and writing the native JSON document. Reading checks every key,
// type, range and relation and names the diagram, symbol and key at fault.
#include "json/json_document.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <unordered_set>
#include <span>
#include <string_view>
#include <vector>

#include "store/document_error.h"
#include "store/file_io.h"
#include "kovdgm/host_model.h"
#include "core/numbers.h"

namespace kovdgm::host {
namespace {

using nlohmann::json;

// Read refuses any other value, and WriteJsonDocument spells the same 1 inside its opening text,
// so the two have to change together.
constexpr int64_t kDocumentVersion = 1;
// The bounds are 64 bits wide so that Integer can compare a parsed value with them before anything
// is narrowed to 16 or 32 bits.
constexpr int64_t kMin16 = std::numeric_limits<int16_t>::min();
constexpr int64_t kMax16 = std::numeric_limits<int16_t>::max();
constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

// Keys as they stand in documents; never rename.
constexpr std::string_view kRootKeys[] = {"kovdgm", "diagrams"};
// CheckKeys refuses any key that is not listed, so a key that ReadDiagram learns to read must also
// be added here.
constexpr std::string_view kDiagramKeys[] = {"number", "name", "modified",
                                             "symbols"};
// One list for all kinds of symbol. Which kind may carry which key is decided later by
// ReadKindKeys, once the type is known.
constexpr std::string_view kSymbolKeys[] = {
    "id",    "type", "name",   "position", "size",
    "label", "pool", "frames", "origin",   "destination"};

// The usual BPMN size of a kind of flow symbol; 0 by 0 for the others.
Pair32 DefaultSize(int32_t type) {
  switch (type) {
    case kTypeActivity: return {100, 80};
    case kTypeStartSymbol:
    case kTypeEvent: return {36, 36};
    case kTypeGateway: return {50, 50};
    case kTypeArtifact: return {36, 50};
    default: return {0, 0};
  }
}

std::string Quoted(std::string_view key) {
  return "key \"" + std::string(key) + "\"";
}

// Where in the document a check is made, for error messages.
struct Location {
  std::string diagram;  // "diagram 3" or "entry 2 of \"diagrams\""; empty: root
  size_t symbol = 0;    // from 1; 0 when no symbol is meant
  // Stays empty until the id has been read and found usable, so an error before that names the
  // symbol by its position alone.
  std::optional<int32_t> id;

  // Joins the parts that are set with commas and leaves out the rest. Diagram "diagram 3", symbol
  // 2, id 7 and key "size" give: diagram 3, symbol 2 (id 7), key "size". With nothing set the text
  // is empty.
  std::string Text(std::string_view key = {}) const {
    std::vector<std::string> parts;
    if (!diagram.empty()) parts.push_back(diagram);
    if (symbol != 0) {
      std::string part = "symbol " + DecimalText(static_cast<int64_t>(symbol));
      if (id) part += " (id " + DecimalText(*id) + ")";
      parts.push_back(part);
    }
    if (!key.empty()) parts.push_back(Quoted(key));
    std::string text;
    for (const std::string& part : parts) {
      text += (text.empty() ? "" : ", ") + part;
    }
    return text;
  }
};

// Names a diagram by its place in the list while its number is still unknown. Index 1 gives entry
// 2, since people count from 1.
std::string DiagramAtIndex(size_t index) {
  return "entry " + DecimalText(static_cast<int64_t>(index + 1)) +
         " of \"diagrams\"";
}

std::string DiagramNumbered(int32_t number) {
  return "diagram " + DecimalText(number);
}

// Checks the document's values and builds the store; every failure is a
// DocumentError naming `source_` and the place.
class DocumentReader {
 public:
  // One reader serves one document: the diagram numbers and symbol ids it collects are not cleared
  // between calls of Read.
  explicit DocumentReader(const std::string& source) : source_(source) {}

  DiagramStore Read(const json& root);

 private:
  // Because this cannot return, callers go straight on after a check without an else branch.
  // Required, for example, dereferences its iterator right after the test.
  [[noreturn]] void Fail(const Location& at, std::string_view key,
                         const std::string& what) const {
    throw DocumentError(source_, at.Text(key), what);
  }

  void CheckKeys(const json& object, std::span<const std::string_view> keys,
                 const Location& at) const;
  int64_t Integer(const json& value, int64_t low, int64_t high,
                  const Location& at, std::string_view key) const;
  const json& Required(const json& object, std::string_view key,
                       const Location& at) const;
  Pair32 Pair(const json& value, const Location& at,
              std::string_view key) const;
  std::string Text(const json& value, const Location& at,
                   std::string_view key) const;
  int32_t Integer32(const json& value, const Location& at,
             std::string_view key) const {
    return static_cast<int32_t>(Integer(value, kMin32, kMax32, at, key));
  }

  Diagram ReadDiagram(const json& object, size_t index);
  Symbol ReadSymbol(const json& object, Location at);
  void ReadKindKeys(const json& object, const Location& at,
                    Symbol& symbol) const;
  void ReadGeometry(const json& object, const Location& at,
                    Symbol& symbol) const;
  void ReadConnectionEnds(const json& object, const Location& at,
                          Symbol& symbol) const;
  std::vector<int32_t> Frames(const json& value, const Location& at) const;
  void CheckRelations(const DiagramStore& store) const;
  void CheckRelation(int32_t target, const Location& at,
                     std::string_view key) const;

  // A reference, not a copy: the string given to the constructor must outlive the reader.
  const std::string& source_;
  std::set<int32_t> diagram_numbers_;
  // Ids are unique across the whole document, not just within a diagram. CheckRelation later uses
  // the same map to see whether an id exists.
  std::map<int32_t, std::string> symbol_places_;  // id -> where first seen
};

void DocumentReader::CheckKeys(const json& object,
                               std::span<const std::string_view> keys,
                               const Location& at) const {
  for (const auto& [key, value] : object.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      Fail(at, key, "unknown key");
    }
  }
}

int64_t DocumentReader::Integer(const json& value, int64_t low, int64_t high,
                                const Location& at,
                                std::string_view key) const {
  // A number written with a fraction or an exponent, such as 3.0, is held as a floating-point
  // value and fails here even when it is whole.
  if (!value.is_number_integer()) Fail(at, key, "must be an integer");
  // The parser keeps non-negative integers as unsigned and negative ones as signed. Comparing
  // unsigned values as such matters: 18446744073709551615 taken as int64_t would be -1 and pass.
  // The lower bound is not tested for them, which holds because the callers pass a negative `low`
  // and a positive `high`.
  bool in_range = value.is_number_unsigned()
                      ? value.get<uint64_t>() <= static_cast<uint64_t>(high)
                      : value.get<int64_t>() >= low &&
                            value.get<int64_t>() <= high;
  if (!in_range) {
    Fail(at, key,
         "value " + value.dump() + " is outside " + DecimalText(low) +
             " to " + DecimalText(high));
  }
  return value.get<int64_t>();
}

const json& DocumentReader::Required(const json& object, std::string_view key,
                                     const Location& at) const {
  // The reference returned points into `object`, so it is valid only while the parsed document
  // lives and is not changed.
  auto it = object.find(key);
  if (it == object.end()) Fail(at, key, "missing");
  return *it;
}

Pair32 DocumentReader::Pair(const json& value, const Location& at,
                            std::string_view key) const {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
      !value[1].is_number_integer()) {
    Fail(at, key, "must be a pair of two integers, such as [250, 130]");
  }
  return Pair32{static_cast<int32_t>(Integer(value[0], kMin16, kMax16, at, key)),
                static_cast<int32_t>(Integer(value[1], kMin16, kMax16, at, key))};
}

std::string DocumentReader::Text(const json& value, const Location& at,
                                 std::string_view key) const {
  if (!value.is_string()) Fail(at, key, "must be a text");
  return value.get<std::string>();
}

DiagramStore DocumentReader::Read(const json& root) {
  Location at;
  if (!root.is_object()) Fail(at, {}, "the document must be a JSON object");
  CheckKeys(root, kRootKeys, at);
  const json& version = Required(root, "kovdgm", at);
  // The full 32-bit range is allowed here so that a version such as 2 gets the message about
  // versions rather than one about ranges.
  if (Integer(version, kMin32, kMax32, at, "kovdgm") != kDocumentVersion) {
    Fail(at, "kovdgm", "unsupported document version " + version.dump() +
                           " (this host reads version 1)");
  }
  const json& diagrams = Required(root, "diagrams", at);
  if (!diagrams.is_array()) Fail(at, "diagrams", "must be a list");
  DiagramStore store;
  for (size_t i = 0; i < diagrams.size(); ++i) {
    store.diagrams().push_back(ReadDiagram(diagrams[i], i));
  }
  // Has to wait until the loop has read every diagram, because symbol_places_ is complete only
  // then.
  CheckRelations(store);
  return store;
}

Diagram DocumentReader::ReadDiagram(const json& object, size_t index) {
  Location at;
  at.diagram = DiagramAtIndex(index);
  if (!object.is_object()) Fail(at, {}, "a diagram must be a JSON object");
  Diagram diagram;
  // The number is read before the other keys are checked, so that later errors can say "diagram 3"
  // instead of giving the place in the list.
  diagram.number = Integer32(Required(object, "number", at), at, "number");
  // The insertion reports false when the number is already there. `at` still holds the list entry
  // at this point, so the message points at the second use.
  if (!diagram_numbers_.insert(diagram.number).second) {
    Fail(at, "number",
         "diagram number " + DecimalText(diagram.number) + " is used twice");
  }
  at.diagram = DiagramNumbered(diagram.number);
  CheckKeys(object, kDiagramKeys, at);
  if (object.contains("name")) diagram.name = Text(object["name"], at, "name");
  if (object.contains("modified")) {
    if (!object["modified"].is_boolean()) {
      Fail(at, "modified", "must be true or false");
    }
    diagram.modified = object["modified"].get<bool>();
  }
  // The list is optional: a diagram without it is valid and has no symbols.
  if (!object.contains("symbols")) return diagram;
  const json& symbols = object["symbols"];
  if (!symbols.is_array()) Fail(at, "symbols", "must be a list");
  for (size_t i = 0; i < symbols.size(); ++i) {
    at.symbol = i + 1;
    diagram.symbols.push_back(ReadSymbol(symbols[i], at));
  }
  return diagram;
}

// `at` is taken by value, so the id set below stays with this symbol and does not show up in
// errors about the next one, before its own id is read.
Symbol DocumentReader::ReadSymbol(const json& object, Location at) {
  if (!object.is_object()) Fail(at, {}, "a symbol must be a JSON object");
  Symbol symbol;
  symbol.id = Integer32(Required(object, "id", at), at, "id");
  // Id 0 stands for "no symbol" in relations and never opens.
  if (symbol.id == 0) Fail(at, "id", "0 is not a symbol id");
  at.id = symbol.id;
  CheckKeys(object, kSymbolKeys, at);
  // When the id is already known, emplace keeps the old entry and returns it. That is how the
  // message can name both the repeated symbol and the place of the first one.
  auto [first, inserted] = symbol_places_.emplace(symbol.id, at.Text());
  if (!inserted) {
    Fail(at, "id", "id " + DecimalText(symbol.id) + " is already used by " +
                       first->second);
  }
  // The type must be set before ReadKindKeys runs, since that decides by symbol.type which keys
  // are allowed. Any 32-bit value is accepted, listed kind or not.
  symbol.type = Integer32(Required(object, "type", at), at, "type");
  if (object.contains("name")) symbol.name = Text(object["name"], at, "name");
  ReadKindKeys(object, at, symbol);
  return symbol;
}

// Keys that only some kinds of symbol may carry.
void DocumentReader::ReadKindKeys(const json& object, const Location& at,
                                  Symbol& symbol) const {
  ReadGeometry(object, at, symbol);
  ReadConnectionEnds(object, at, symbol);
  if (object.contains("pool")) {
    if (symbol.type != kTypeSwimlane) {
      Fail(at, "pool", "only a swimlane (type 780) has this key");
    }
    // Only the range and 0 are checked here. Whether the pool exists is left to CheckRelations,
    // because it may come later in the document.
    symbol.pool = Integer32(object["pool"], at, "pool");
    // In the store 0 means "no pool", so it cannot be written as one.
    if (symbol.pool == 0) Fail(at, "pool", "0 is not a symbol id");
  }
  if (object.contains("frames")) {
    if (symbol.type != kTypeGroupBox) {
      Fail(at, "frames", "only a group box (type 848) has this key");
    }
    symbol.frames = Frames(object["frames"], at);
  }
}

void DocumentReader::ReadGeometry(const json& object, const Location& at,
                                  Symbol& symbol) const {
  bool connection = IsConnectionType(symbol.type);
  // Runs before any of the three keys is read, so a connection with geometry is refused even if
  // the values themselves would be valid.
  for (std::string_view key : {"position", "size", "label"}) {
    if (connection && object.contains(key)) {
      Fail(at, key, "a connection has no geometry");
    }
  }
  if (object.contains("position")) {
    symbol.position = Pair(object["position"], at, "position");
  }
  // A flow symbol without a size gets its kind's usual BPMN size rather
  // than 0 by 0, which would be invisible and laid out as a point. Pools,
  // lanes and group boxes get theirs from the layout.
  if (object.contains("size")) {
    symbol.size = Pair(object["size"], at, "size");
  } else {
    symbol.size = DefaultSize(symbol.type);
  }
  // The label stays unset when the key is absent, and SymbolLine then leaves the key out again, so
  // a missing label survives a round trip.
  if (object.contains("label")) {
    symbol.label = Pair(object["label"], at, "label");
  }
}

void DocumentReader::ReadConnectionEnds(const json& object, const Location& at,
                                        Symbol& symbol) const {
  bool connection = IsConnectionType(symbol.type);
  // A connection must have both ends and any other symbol neither of them.
  for (std::string_view key : {"origin", "destination"}) {
    if (connection && !object.contains(key)) {
      Fail(at, key, "missing: a connection needs an origin and a destination");
    }
    if (!connection && object.contains(key)) {
      Fail(at, key, "only a connection (type 781, 782, 783) has this key");
    }
  }
  if (!connection) return;
  // The loop above has proved that both keys exist, which the lookup in a constant object needs.
  // An end of 0 passes here but fails in CheckRelations, since no symbol can have id 0.
  symbol.origin = Integer32(object["origin"], at, "origin");
  symbol.destination = Integer32(object["destination"], at, "destination");
}

std::vector<int32_t> DocumentReader::Frames(const json& value,
                                            const Location& at) const {
  if (!value.is_array()) Fail(at, "frames", "must be a list of ids");
  std::vector<int32_t> frames;
  // Keeps the order of the document. In [5, 7, 5] the second 5 is found among the ids already
  // taken and is reported.
  for (const json& framed : value) {
    int32_t id = Integer32(framed, at, "frames");
    if (std::find(frames.begin(), frames.end(), id) != frames.end()) {
      Fail(at, "frames", "id " + DecimalText(id) + " is listed twice");
    }
    frames.push_back(id);
  }
  return frames;
}

void DocumentReader::CheckRelation(int32_t target, const Location& at,
                                   std::string_view key) const {
  // Existence is all that is tested: the target may be of any type and in any diagram. The
  // stricter rule for framed symbols is applied by CheckRelations.
  if (symbol_places_.count(target) == 0) {
    Fail(at, key, "no symbol has id " + DecimalText(target));
  }
}

// Relations are checked once every id is known, since a symbol may name
// one that comes later. Framed symbols are handed out as handles of the
// group box's own diagram, so they must be in that diagram.
void DocumentReader::CheckRelations(const DiagramStore& store) const {
  for (const Diagram& diagram : store.diagrams()) {
    Location at;
    at.diagram = DiagramNumbered(diagram.number);
    // Group boxes may frame thousands of symbols: their ids are looked up
    // in a set, not by a scan of the diagram for each.
    std::unordered_set<int32_t> here;
    // Filled completely before the symbols are checked, so that a group box may frame symbols that
    // follow it.
    for (const Symbol& symbol : diagram.symbols) here.insert(symbol.id);
    for (size_t i = 0; i < diagram.symbols.size(); ++i) {
      const Symbol& symbol = diagram.symbols[i];
      at.symbol = i + 1;
      at.id = symbol.id;
      if (IsConnectionType(symbol.type)) {
        CheckRelation(symbol.origin, at, "origin");
        CheckRelation(symbol.destination, at, "destination");
      }
      // 0 is the stored form of "no pool", so it must be skipped here or every symbol without a
      // pool would fail.
      if (symbol.pool != 0) CheckRelation(symbol.pool, at, "pool");
      for (int32_t framed : symbol.frames) {
        // The two checks give different messages: the first for an id that is nowhere in the
        // document, the second for one that belongs to another diagram.
        CheckRelation(framed, at, "frames");
        if (here.count(framed) == 0) {
          Fail(at, "frames", "symbol " + DecimalText(framed) +
                                 " is not in this diagram");
        }
      }
    }
  }
}

// Line and column (both from 1) of the byte at `offset` from 0.
std::string LineAndColumn(const std::string& text, size_t offset) {
  // An error at the end of the input can point past the last byte. Limiting the offset keeps the
  // count below within the text.
  offset = std::min(offset, text.size());
  size_t line = 1 + static_cast<size_t>(
                        std::count(text.begin(), text.begin() + offset, '\n'));
  size_t line_start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  // Offset 0 is always column 1. Without the extra test, a text that begins with a line break
  // would put the line start after the offset and the subtraction would wrap.
  line_start = (line_start == std::string::npos || offset == 0)
                   ? 0
                   : line_start + 1;
  return "line " + DecimalText(static_cast<int64_t>(line)) + ", column " +
         DecimalText(static_cast<int64_t>(offset - line_start + 1));
}

// The parser's own explanation without its prefix and position.
std::string SyntaxProblem(const json::parse_error& error) {
  std::string text = error.what();
  // The first ": " ends the parser's prefix and position. If there is none, the message is kept
  // whole.
  size_t colon = text.find(": ");
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

// Builds the parsed value as the parser's own DOM builder does, and tracks
// where the parser is, so that a key given twice in one object (which the
// parser would silently resolve to the last value) can be named. A SAX
// handler rather than a parse callback: the callback form rescans the
// enclosing list after every element, so reading grew with the square of
// the symbols (a 112 MB document took 90 seconds).
class DuplicateKeyGuard {
 public:
  DuplicateKeyGuard(const std::string& source, json& result)
      : source_(source), builder_(result, true) {}

  bool null() { return Scalar() && builder_.null(); }
  bool boolean(bool value) { return Scalar() && builder_.boolean(value); }
  bool number_integer(json::number_integer_t value) {
    return Scalar() && builder_.number_integer(value);
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return Scalar() && builder_.number_unsigned(value);
  }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    return Scalar() && builder_.number_float(value, text);
  }
  bool string(json::string_t& value) {
    return Scalar() && builder_.string(value);
  }
  bool binary(json::binary_t& value) {
    return Scalar() && builder_.binary(value);
  }
  bool start_object(std::size_t elements) {
    Open(true);
    return builder_.start_object(elements);
  }
  bool key(json::string_t& key);
  bool end_object() {
    // Each end call drops the frame that the matching start call pushed, so the last frame is the
    // innermost container still open.
    frames_.pop_back();
    return builder_.end_object();
  }
  bool start_array(std::size_t elements) {
    Open(false);
    return builder_.start_array(elements);
  }
  bool end_array() {
    frames_.pop_back();
    return builder_.end_array();
  }
  template <typename Exception>
  bool parse_error(std::size_t position, const std::string& last_token,
                   const Exception& error) {
    return builder_.parse_error(position, last_token, error);
  }

 private:
  struct Frame {
    bool object = false;
    size_t elements = 0;  // arrays: elements begun so far
    // Kept for each open object, so the same key in a nested or neighbouring object is not a
    // duplicate.
    std::set<std::string> keys;
    std::string last_key;  // objects: the key whose value is being read
  };
  // True when the frame is an open list that was entered through `key` and has another container
  // open inside it. For a symbol being read the frames are root 0, diagrams list 1, diagram 2,
  // symbols list 3 and symbol 4. `frame` must be at least 1, since the frame before it is read
  // too.
  bool IsList(size_t frame, std::string_view key) const {
    return frames_.size() > frame + 1 && !frames_[frame].object &&
           frames_[frame - 1].last_key == key;
  }
  void CountElement() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().elements;
  }
  // Returns true in all cases, so that the callbacks can count the value and then hand it to the
  // builder in one expression.
  bool Scalar() {
    CountElement();
    return true;
  }
  void Open(bool object) {
    // Counts the new container in its parent. This must come before the push, or a list would
    // count itself as its own first element.
    CountElement();
    frames_.push_back(Frame{object, 0, {}, {}});
  }
  std::string Where(const std::string& key) const;

  const std::string& source_;
  std::vector<Frame> frames_;
  nlohmann::detail::json_sax_dom_parser<json> builder_;
};

bool DuplicateKeyGuard::key(json::string_t& key) {
  // Thrown while parsing, before the builder sees the repeated key. The handlers in ParseSyntax
  // name only the parser's own exceptions, so this one passes through with its place intact.
  if (!frames_.back().keys.insert(key).second) {
    throw DocumentError(source_, Where(key), "key given twice");
  }
  frames_.back().last_key = key;
  return builder_.key(key);
}

// Frames 1 and 3 are the diagrams and symbols lists when the document has
// the expected shape; otherwise only the key is named.
std::string DuplicateKeyGuard::Where(const std::string& key) const {
  Location at;
  if (IsList(1, "diagrams")) {
    // The count includes the element being read, so 1 is taken off for the index, while the symbol
    // number, which starts at 1, is the count as it is. In the third symbol of the second diagram
    // a repeated "type" gives: entry 2 of "diagrams", symbol 3, key "type".
    at.diagram = DiagramAtIndex(frames_[1].elements - 1);
    if (IsList(3, "symbols")) at.symbol = frames_[3].elements;
  }
  return at.Text(key);
}

json ParseSyntax(const std::string& text, const std::string& source_name) {
  json parsed;
  DuplicateKeyGuard guard(source_name, parsed);
  try {
    json::sax_parse(text, &guard);
    return parsed;
  } catch (const json::parse_error& error) {
    // `byte` counts the characters read, the offending one included.
    size_t offset = error.byte == 0 ? 0 : error.byte - 1;
    throw DocumentError(source_name, LineAndColumn(text, offset),
                        SyntaxProblem(error));
  } catch (const json::out_of_range& error) {
    // A number beyond what the parser can hold; its message quotes the
    // number's text, which locates it.
    std::string message = error.what();
    size_t open = message.find('\'');
    size_t close = message.rfind('\'');
    // The comparison also covers a message without quotes, where both positions are npos, and one
    // with a single quote, where they are equal. Both leave the number empty.
    std::string number = open < close ? message.substr(open + 1, close - open - 1) : "";
    // Searching for an empty text would succeed at offset 0 and report a false place, so that case
    // goes to npos and the place stays blank.
    size_t at = number.empty() ? std::string::npos : text.find(number);
    throw DocumentError(source_name,
                        at == std::string::npos ? "" : LineAndColumn(text, at),
                        "number " + ShortNumberText(number) + " is too large to read");
  }
}

std::string JsonText(const std::string& text, const Location& at) {
  try {
    // Adds the quotes and escapes, keeps characters beyond ASCII as they are, and throws on
    // invalid UTF-8 instead of replacing the bytes.
    return json(text).dump(-1, ' ', false, json::error_handler_t::strict);
  } catch (const json::type_error&) {
    throw DocumentError("JSON document", at.Text("name"), "the name is not valid UTF-8");
  }
}

// The document's pairs are 16-bit, as the host model's geometry is: a
// layout computed wider than that cannot be written, and saying so beats
// writing a document that no longer reads.
std::string PairJson(const Pair32& pair, const Location& at, std::string_view key) {
  for (int32_t value : pair) {
    if (value >= kMin16 && value <= kMax16) continue;
    throw DocumentError("JSON document", at.Text(key),
                        "[" + DecimalText(pair[0]) + ", " + DecimalText(pair[1]) +
                            "] is outside the JSON document's 16-bit range (-32768 to "
                            "32767): the layout is too large for a JSON document");
  }
  std::string text = "[";
  text.append(DecimalText(pair[0])).append(", ").append(DecimalText(pair[1]));
  return text.append("]");
}

// Starts with a comma, so it can only follow an earlier member; SymbolLine therefore writes the id
// by hand. `value` must already be JSON text, since nothing is quoted or escaped here.
std::string Member(std::string_view key, const std::string& value) {
  return ", \"" + std::string(key) + "\": " + value;
}

// One symbol on one line, keys in the document's fixed order.
std::string SymbolLine(const Symbol& symbol, const Location& at) {
  std::string line = "{ \"id\": " + DecimalText(symbol.id) +
                     Member("type", DecimalText(symbol.type)) +
                     Member("name", JsonText(symbol.name, at));
  if (IsConnectionType(symbol.type)) {
    return line + Member("origin", DecimalText(symbol.origin)) +
           Member("destination", DecimalText(symbol.destination)) + " }";
  }
  // One member after the other, so that a pair out of range is told in the
  // keys' order whatever order a compiler evaluates the operands of + in.
  line += Member("position", PairJson(symbol.position, at, "position"));
  line += Member("size", PairJson(symbol.size, at, "size"));
  if (symbol.label) line += Member("label", PairJson(*symbol.label, at, "label"));
  if (symbol.type == kTypeSwimlane && symbol.pool != 0) {
    line += Member("pool", DecimalText(symbol.pool));
  }
  if (symbol.type == kTypeGroupBox && !symbol.frames.empty()) {
    std::string list;
    for (int32_t id : symbol.frames) {
      list += (list.empty() ? "" : ", ") + DecimalText(id);
    }
    line += Member("frames", "[" + list + "]");
  }
  return line + " }";
}

std::string DiagramBlock(const Diagram& diagram) {
  Location at;
  at.diagram = DiagramNumbered(diagram.number);
  std::string block = "    {\n      \"number\": " + DecimalText(diagram.number) +
                      ",\n      \"name\": " + JsonText(diagram.name, at) +
                      ",\n      \"modified\": " +
                      (diagram.modified ? "true" : "false") +
                      ",\n      \"symbols\": [";
  // An empty list closes on the same line as it opens.
  if (diagram.symbols.empty()) return block + "]\n    }";
  for (size_t i = 0; i < diagram.symbols.size(); ++i) {
    at.symbol = i + 1;
    // Only needed for errors: JsonText names this place when the symbol's name cannot be written.
    at.id = diagram.symbols[i].id;
    block += (i == 0 ? "\n        " : ",\n        ") +
             SymbolLine(diagram.symbols[i], at);
  }
  return block + "\n      ]\n    }";
}

}  // namespace

DiagramStore ParseJsonDocument(const std::string& text,
                               const std::string& source_name) {
  // Syntax errors and repeated keys are found here, before any meaning is checked; Read then works
  // on a complete tree.
  json root = ParseSyntax(text, source_name);
  return DocumentReader(source_name).Read(root);
}

DiagramStore LoadJsonDocument(const std::string& path) {
  return ParseJsonDocument(ReadWholeFile(path), path == "-" ? "standard input" : path);
}

std::string WriteJsonDocument(const DiagramStore& store) {
  std::string text = "{\n  \"kovdgm\": 1,\n  \"diagrams\": [";
  const std::vector<Diagram>& diagrams = store.diagrams();
  if (diagrams.empty()) return text + "]\n}\n";
  for (size_t i = 0; i < diagrams.size(); ++i) {
    text += (i == 0 ? "\n" : ",\n") + DiagramBlock(diagrams[i]);
  }
  return text + "\n  ]\n}\n";
}

void SaveJsonDocument(const DiagramStore& store, const std::string& path) {
  // The whole text is built before the file is touched, so a name that cannot be written throws
  // while the old document is still in place.
  WriteFileAtomically(path, WriteJsonDocument(store));
}

}  // namespace kovdgm::host

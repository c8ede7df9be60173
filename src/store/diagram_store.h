// The diagrams of one document as the host keeps them in memory: numbers,
// names, modified flags and symbols in document order, with their geometry
// and relations. Loaded from and saved to JSON or BPMN documents.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kovdgm::host {

// Two 32-bit values: x and y of a position, width and height of a size.
using Pair32 = std::array<int32_t, 2>;

// What a symbol is beyond its type code, so that a picture can show it as
// its document's notation does. The BPMN reader fills it in; documents that
// say no more than the type code (JSON) leave it empty.
struct SymbolKind {
  std::string element;     // the element's name in its notation: "userTask" ...
  std::string definition;  // an event's trigger: "message", "timer" ...;
                           // "multiple" or "parallelMultiple" for several
  bool collapsed = false;     // a sub-process drawn closed
  bool interrupting = true;   // false for a non-interrupting event
  bool triggered_by_event = false;  // an event sub-process

  bool empty() const { return element.empty(); }
  bool operator==(const SymbolKind&) const = default;
};

// An event on a symbol's border (a BPMN boundary event), kept for pictures
// only: the layout never sees it. Its box is an offset from the top-left
// corner of its symbol, so that it moves with the symbol.
struct AttachedEvent {
  int32_t id = 0;  // unique among the document's symbols and attached events
  std::string name;
  Pair32 offset{0, 0};  // left and top edges, from the symbol's left and top
  Pair32 size{0, 0};
  SymbolKind kind;

  bool operator==(const AttachedEvent&) const = default;
};

struct Symbol {
  int32_t id = 0;
  int32_t type = 0;
  std::string name;
  Pair32 position{0, 0};  // right edge and bottom edge
  Pair32 size{0, 0};      // width and height
  std::optional<Pair32> label;  // name-label position, once written
  int32_t origin = 0;       // connections (781, 782, 783)
  int32_t destination = 0;  // connections
  int32_t pool = 0;         // swimlanes (780): the pool's id, 0 for none
  std::vector<int32_t> frames;  // group boxes (848): framed symbols' ids
  // A connection between two pools (a BPMN message flow). The layout's
  // threads follow connections from one pool into another and can carry
  // symbols out of their lanes; when they do, the document layout runs the
  // diagram again with these connections hidden from the layout.
  bool crosses_pools = false;
  // Kept for pictures and for the document, but not shown to the layout:
  // the memory host's enumeration passes over it.
  bool hidden_from_layout = false;
  SymbolKind kind;  // for pictures only; the layout never reads it
  // For pictures only: the events on this symbol's border, and for a
  // connection the attached event of its origin or destination that it
  // leaves from or arrives at (0 for the symbol itself).
  std::vector<AttachedEvent> attached;
  int32_t origin_event = 0;
  int32_t destination_event = 0;

  bool operator==(const Symbol&) const = default;
};

struct Diagram {
  int32_t number = 1;
  std::string name;
  bool modified = false;
  // Lanes are pictured from their pool's name band on, as BPMN tools draw
  // them, rather than where the layout puts them, 100 units right of the
  // pool's edge (the BPMN writer maps the written lanes alike).
  bool lanes_from_pool_band = false;
  std::vector<Symbol> symbols;
  // The symbol (of another diagram) that this diagram is drawn inside, 0 for
  // none: the content of an expanded sub-process, which its shape frames.
  int32_t inside = 0;

  bool operator==(const Diagram&) const = default;

  // The symbol with `id`, or nullptr.
  Symbol* FindSymbol(int32_t id);
  const Symbol* FindSymbol(int32_t id) const;
};

bool IsConnectionType(int32_t type);

// All diagrams of one document. Symbol ids are unique across the document.
class DiagramStore {
 public:
  std::vector<Diagram>& diagrams() { return diagrams_; }
  const std::vector<Diagram>& diagrams() const { return diagrams_; }

  // The diagram numbered `number`, or nullptr.
  Diagram* FindDiagram(int32_t number);
  const Diagram* FindDiagram(int32_t number) const;

  bool operator==(const DiagramStore&) const = default;

 private:
  std::vector<Diagram> diagrams_;
};

}  // namespace kovdgm::host

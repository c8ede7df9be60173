// The embedded host: the host model over an in-memory DiagramStore, with a
// saved state that SaveDiagram commits, plus launcher and message table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/diagram_store.h"
#include "kovdgm/host_model.h"

namespace kovdgm::host {

// Works on a copy of the store. SaveDiagram(n) copies diagram n of the
// working state into the saved state (and clears its modified flag); the
// command line writes the saved state to disk once Run returns. The saved
// state is kept as the working one less the writes made since each
// diagram's last save: the host holds one copy of the store, not two.
//
// Conventions of this host:
// - handles are 1-based positions of a symbol in its diagram's symbol list;
// - references are numbers handed out from 1 on, valid until closed;
// - property 42 is the plain decimal id, 0 the decimal type code, 2 and 3
//   "x y" / "width height", 23 the name; 20 can only be written;
// - statuses: 0 success, 1 for what cannot be done (unknown handle,
//   reference or id, id 0, a property the symbol has not, a value that does
//   not parse as two 32-bit integers);
// - a diagram id that names no diagram makes the call fail (HostCallError);
// - relations 7, 9, 29 answer one id (previous must be 0); relation 28
//   enumerates the framed symbols as handles, previous = last found handle.
class MemoryHost : public HostModel {
 public:
  // Where every symbol of a document is, by id and by diagram and id: made
  // once per document and shared by the hosts of its runs (and by their
  // threads, as it is only read), since a run changes the geometry of
  // symbols, never which symbols there are.
  class SymbolIndex;
  static std::shared_ptr<const SymbolIndex> IndexOf(const DiagramStore& store);

  // `active_diagram` is the diagram that IsDiagramModified answers for.
  MemoryHost(DiagramStore store, int32_t active_diagram);
  // The same over a store that `index` was made of (or a copy of it, its
  // diagrams and symbols in the same order), so that the store's symbols
  // are not indexed again for each diagram of a document.
  MemoryHost(DiagramStore store, int32_t active_diagram,
             std::shared_ptr<const SymbolIndex> index);
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  const DiagramStore& working() const { return working_; }
  // The saved state, put together when asked for after a change; valid
  // until the next write or save.
  const DiagramStore& saved() const;
  // The saved store, given away: for a caller done with the host.
  DiagramStore TakeSaved() &&;
  // True once SaveDiagram has committed anything.
  bool has_saved() const { return save_count_ > 0; }
  int save_count() const { return save_count_; }
  int refresh_count() const { return refresh_count_; }
  // References opened and not yet closed.
  int open_reference_count() const;

  void FindNextSymbol(int32_t diagram_id, int32_t previous,
                      const std::string& name_filter, int32_t type_code,
                      int32_t& found, int32_t& end) override;
  void OpenSymbol(int32_t diagram_id, int32_t handle, int32_t& reference,
                  int32_t& status) override;
  void OpenSymbolById(int32_t diagram_id, int32_t id, int32_t& reference,
                      int32_t& status) override;
  void GetSymbolProperty(int32_t diagram_id, int32_t reference,
                         int32_t property_code, std::string& buffer,
                         int32_t length, int32_t& status) override;
  void SetSymbolProperty(int32_t diagram_id, int32_t reference,
                         int32_t property_code, const std::string& text,
                         int32_t& status) override;
  void CloseSymbol(int32_t diagram_id, int32_t reference,
                   int32_t& status) override;
  void RefreshDiagram(int32_t diagram_id, int32_t& status) override;
  void SaveDiagram(int32_t diagram_id, int32_t& flag,
                   int32_t& status) override;
  void FindNextRelated(int32_t previous, int32_t relation_code,
                       int32_t item_id, int32_t& found,
                       int32_t& end) override;
  void IsDiagramModified(int32_t& flag) override;

 private:
  // Where an open reference points: the diagram and the symbol's index in
  // its list. Symbols are never added or removed, so indexes stay valid.
  struct OpenSymbolEntry {
    int32_t reference;
    int32_t diagram_number;
    size_t index;
  };
  // A symbol's place in the working store: which diagram, which index.
  struct SymbolPlace {
    uint32_t diagram_index;
    uint32_t index;
  };
  // Symbol places by a 64-bit key, filled once and then only read: open
  // addressing over a table of twice the room needed, so that a lookup
  // takes a probe or two and no node is allocated per symbol.
  class PlaceIndex {
   public:
    void Reserve(size_t count);
    // Keeps the place stored first for a key.
    void Add(uint64_t key, SymbolPlace place);
    const SymbolPlace* Find(uint64_t key) const;

   private:
    struct Slot {
      uint64_t key;
      SymbolPlace place;  // index kNoIndex: an empty slot
    };
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    size_t SlotOf(uint64_t key) const;

    std::vector<Slot> slots_;
    int shift_ = 64;
  };


 public:
  class SymbolIndex {
   public:
    // The first symbol of an id wins, as a search in document order
    // would find it.
    PlaceIndex places;   // by id
    PlaceIndex indexes;  // by (diagram number, id)
  };

 private:
  // The working diagram numbered `diagram_id`; throws HostCallError naming
  // `operation` and the id when there is none.
  // Every call names one, mostly the same as the call before.
  Diagram& WorkingDiagram(int32_t diagram_id, const char* operation) {
    if (last_diagram_ != nullptr && last_diagram_->number == diagram_id) {
      return *last_diagram_;
    }
    return FindWorkingDiagram(diagram_id, operation);
  }
  Diagram& FindWorkingDiagram(int32_t diagram_id, const char* operation);
  // The symbol behind an open reference of `diagram`, or nullptr.
  Symbol* ReferencedSymbol(Diagram& diagram, int32_t reference);
  // The entry of an open reference, or open_.end().
  std::vector<OpenSymbolEntry>::iterator FindOpen(int32_t reference);
  int32_t NewReference(int32_t diagram_number, size_t index);
  // Where the symbol with `id` is, in the document or in one diagram.
  std::optional<SymbolPlace> FindPlace(int32_t id) const;
  std::optional<size_t> FindIndex(int32_t diagram_number, int32_t id) const;
  std::vector<int32_t> FramedHandles(const SymbolPlace& group_box) const;
  void FindFramedSymbol(int32_t previous, int32_t group_box_id,
                        int32_t& found, int32_t& end) const;

  // What a symbol's geometry was before a write not yet saved.
  struct UnsavedWrite {
    uint32_t diagram_index;
    uint32_t index;
    Pair32 position;
    Pair32 size;
    std::optional<Pair32> label;
  };
  // Undoes the unsaved writes in `store` (the working state or a copy),
  // newest first, and gives each diagram its modified flag as saved.
  void RevertUnsaved(DiagramStore& store) const;

  DiagramStore working_;
  // The writes since the last save of their diagram, in the order made.
  std::vector<UnsavedWrite> unsaved_;
  // The modified flag in the saved state of each diagram (by index) with
  // writes since its last save; the others' working flag is the saved one.
  std::map<uint32_t, bool> saved_modified_;
  mutable std::optional<DiagramStore> saved_;  // saved(), while current
  int32_t active_diagram_;
  int32_t next_reference_ = 1;
  // The open references in ascending order: new ones are the largest, so
  // they go at the end, and the few open at a time are found at once.
  std::vector<OpenSymbolEntry> open_;
  // Built once: the store's symbols are never added or removed.
  std::shared_ptr<const SymbolIndex> index_;
  // The working diagram found last: every call names one, mostly the same.
  // It points into working_, so the host is not copied.
  Diagram* last_diagram_ = nullptr;
  int save_count_ = 0;
  int refresh_count_ = 0;
};

// Hands out one model under the name "IKovImf".
class MemoryLauncher : public HostLauncher {
 public:
  explicit MemoryLauncher(HostModel& model) : model_(model) {}
  HostModel* RequestModel(std::string_view interface_name) override;

 private:
  HostModel& model_;
};

// The host's own English texts for messages 2333, 45237, 45238 and 45239.
class MemoryStringTable : public HostStringTable {
 public:
  std::string GetMessageText(int32_t message_id) override;
};

}  // namespace kovdgm::host

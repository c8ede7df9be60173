// Group boxes and the symbols they frame, before any layout is done.
#include "groupbox/group_box_inventory.h"

#include <string>

#include "inventory/symbol_enumeration.h"
#include "core/host_calls.h"
#include "core/keyed_record.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {
namespace {

// What every enumerated symbol is read for. Statuses are not examined, so a
// failed read leaves the buffer's blanks (a type of blanks counts as 0).
struct EnumeratedSymbol {
  SymbolTexts texts;
  std::string type;
};

// Every text is read into a fresh buffer, so one EnumeratedSymbol serves
// all symbols in turn.
void ReadEnumeratedSymbol(HostModel& model, int32_t diagramId, int32_t handle,
                          EnumeratedSymbol& symbol) {
  int32_t reference = 0;
  int32_t status = 0;
  model.OpenSymbol(diagramId, handle, reference, status);
  ReadPropertiesInOrder(
      model, diagramId, reference,
      {{kPropertyName, kNameBufferLength, &symbol.texts.name},
       {kPropertyId, kValueBufferLength, &symbol.texts.id},
       {kPropertyType, kValueBufferLength, &symbol.type},
       {kPropertyPosition, kValueBufferLength, &symbol.texts.position},
       {kPropertySize, kValueBufferLength, &symbol.texts.size}},
      AfterFailedRead::kReadOn);
  CloseQuietly(model, diagramId, reference);
}

// One symbol a group box frames: its texts when it opens, is of an
// embeddable kind and every read succeeds. Closed again in every case in
// which it was opened.
bool ReadFramedSymbol(HostModel& model, int32_t diagramId, int32_t handle,
                      SymbolTexts& framed) {
  int32_t reference = 0;
  if (!OpenSymbolByHandle(model, diagramId, handle, reference)) return false;
  std::string type_text;
  bool read = ReadProperty(model, diagramId, reference, kPropertyType,
                           kValueBufferLength, type_text) == 0 &&
              IsEmbeddableSymbolType(type_text) &&
              ReadSymbolTexts(model, diagramId, reference, framed);
  CloseQuietly(model, diagramId, reference);
  return read;
}

std::string GroupBoxRecord(const SymbolTexts& box) {
  std::string record;
  AppendKeyValue(record, kGroupBoxName, box.name);
  AppendKeyValue(record, kGroupBoxDDID, box.id);
  AppendKeyValue(record, kGroupBoxSizeXY, box.size);
  return record;
}

std::string EmbeddedSymbolRecord(const SymbolTexts& box,
                                 const SymbolTexts& framed) {
  std::string record;
  AppendKeyValue(record, kParentSymbolDDID, box.id);
  AppendKeyValue(record, kParentSymbolPosXY, box.position);
  AppendKeyValue(record, kEmbeddedSymbolName, framed.name);
  AppendKeyValue(record, kEmbeddedSymbolDDID, framed.id);
  AppendKeyValue(record, kEmbeddedSymbolPosXY, framed.position);
  AppendKeyValue(record, kEmbeddedSymbolSizeXY, framed.size);
  return record;
}

void ListFramedSymbols(HostModel& model, int32_t diagramId,
                       const SymbolTexts& box, int32_t box_id,
                       TextList& EmbeddedSymbolList) {
  ForEachRelated(model, kRelationFramedSymbol, box_id, [&](int32_t handle) {
    SymbolTexts framed;
    if (!ReadFramedSymbol(model, diagramId, handle, framed)) return;
    AppendEntry(EmbeddedSymbolList, EmbeddedSymbolRecord(box, framed),
                "EmbeddedSymbolList");
  });
}

}  // namespace

bool InventoryGroupBoxes(HostModel& model, int32_t diagramId,
                         TextList& GroupBoxList, TextList& EmbeddedSymbolList) {
  EnumeratedSymbol symbol;
  ForEachSymbol(model, diagramId, kTypeAny, [&](int32_t handle) {
    ReadEnumeratedSymbol(model, diagramId, handle, symbol);
    const SymbolTexts& box = symbol.texts;
    auto where = [&box] { return " of symbol \"" + box.id + "\""; };
    int32_t id = TextTo32(box.id, [&] { return "id" + where(); });
    int32_t type = TextTo32(symbol.type, [&] { return "type" + where(); });
    if (type != kTypeGroupBox) return;
    AppendEntry(GroupBoxList, GroupBoxRecord(box), "GroupBoxList");
    ListFramedSymbols(model, diagramId, box, id, EmbeddedSymbolList);
  });
  return !EmbeddedSymbolList.empty();
}

bool IsEmbeddableSymbolType(std::string_view type_text) {
  switch (TextTo32(type_text,
                   [&] { return "type \"" + std::string(type_text) + "\""; })) {
    case kTypeActivity:
    case kTypeStartSymbol:
    case kTypeEvent:
    case kTypeGateway:
      return true;
    default:
      return false;
  }
}

}  // namespace kovdgm

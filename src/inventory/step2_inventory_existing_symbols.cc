// Step 2 of the layout pass: connections, start symbols and symbol ids.
#include "inventory/step2_inventory_existing_symbols.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/symbol_enumeration.h"
#include "core/host_calls.h"
#include "core/keyed_record.h"
#include "core/numbers.h"
#include "core/first_text_index.h"
#include "core/layout_error.h"

namespace kovdgm {
namespace {

// The connection kinds, in the order their records are listed: a pair met
// under an earlier kind wins over the same pair under a later one.
constexpr int32_t kConnectionTypes[] = {kTypeMessageConnection,
                                        kTypeSequenceConnection,
                                        kTypeAssociation};

void ShowWarning(HostStringTable& strings, MessageBox& message_box,
                 int32_t message_id) {
  std::string text = strings.GetMessageText(message_id);
  std::string title = strings.GetMessageText(kMessageBoxTitle);
  message_box.Show(text, title, kStyleOkExclamation);
}

// One connection: its id, its two ends, and a record when they differ.
// Statuses are not examined here: a connection that cannot be opened or
// read keeps the buffer's blanks as its id text, whose value is 0.
void ListConnection(HostModel& model, int32_t diagramId, int32_t handle,
                    TextList& ConnectionList) {
  int32_t reference = 0;
  int32_t status = 0;
  model.OpenSymbol(diagramId, handle, reference, status);
  std::string id_text;
  ReadProperty(model, diagramId, reference, kPropertyId, kValueBufferLength,
               id_text);
  int32_t id = TextTo32(
      id_text, [&] { return "id of connection \"" + id_text + "\""; });
  // Only the first related symbol counts; the end flags are not consulted.
  int32_t end = 0;
  int32_t origin = FirstRelated(model, kRelationOrigin, id, end);
  int32_t destination = FirstRelated(model, kRelationDestination, id, end);
  CloseQuietly(model, diagramId, reference);
  if (origin == destination) return;
  AppendEntry(ConnectionList,
              id_text + "|" + DecimalText(origin) + "|" +
                  DecimalText(destination),
              "ConnectionList");
}

void ListConnections(HostModel& model, int32_t diagramId,
                     TextList& ConnectionList) {
  for (int32_t type_code : kConnectionTypes) {
    ForEachSymbol(model, diagramId, type_code, [&](int32_t handle) {
      ListConnection(model, diagramId, handle, ConnectionList);
    });
  }
}

// True when the symbol with this id text has type 12. Statuses are not
// examined: an id that does not open reads as blanks, whose value is 0.
bool IsStartSymbol(HostModel& model, int32_t diagramId,
                   const std::string& id_text) {
  int32_t reference = 0;
  int32_t status = 0;
  model.OpenSymbolById(
      diagramId,
      TextTo32(id_text, [&] { return "origin id \"" + id_text + "\""; }),
      reference, status);
  std::string type_text;
  ReadProperty(model, diagramId, reference, kPropertyType, kValueBufferLength,
               type_text);
  CloseQuietly(model, diagramId, reference);
  return NumericValue(type_text) == kTypeStartSymbol;
}

void ListStartSymbols(HostModel& model, int32_t diagramId,
                      const TextList& ConnectionList,
                      TextList& StartSymbolList) {
  std::string connection, origin, destination;
  for (const std::string& record : ConnectionList) {
    SplitThreeFields(record, connection, origin, destination);
    if (IsStartSymbol(model, diagramId, origin)) {
      AppendEntry(StartSymbolList, origin, "StartSymbolList");
    }
  }
}

// One symbol of the diagram: its id when it is one the layout places. A
// symbol that does not open, or whose type or id cannot be read, is skipped;
// both reads are made before their statuses are looked at.
void ListSymbolId(HostModel& model, int32_t diagramId, int32_t handle,
                  TextList& SymbolIdList) {
  int32_t reference = 0;
  if (!OpenSymbolByHandle(model, diagramId, handle, reference)) return;
  std::string type_text, id_text;
  bool read = ReadPropertiesInOrder(
      model, diagramId, reference,
      {{kPropertyType, kValueBufferLength, &type_text},
       {kPropertyId, kValueBufferLength, &id_text}},
      AfterFailedRead::kReadOn);
  CloseQuietly(model, diagramId, reference);
  if (!read) return;
  int32_t type_code = TextTo32(
      type_text, [&] { return "type of symbol \"" + id_text + "\""; });
  if (IsLayoutSymbolType(type_code)) {
    AppendEntry(SymbolIdList, id_text, "SymbolIdList");
  }
}

// The field pair that makes two connection records duplicates: the text
// after the first bar, origin and destination with the bar between them
// (a destination may hold further bars; the origin never does).
std::string_view EndsOf(std::string_view record) {
  std::string_view connection, origin, destination;
  SplitThreeFields(record, connection, origin, destination);
  return record.substr(connection.size() + 1);
}

}  // namespace

bool InventoryExistingSymbols(HostModel& model, int32_t diagramId,
                              HostStringTable& strings,
                              MessageBox& message_box, TextList& SymbolIdList,
                              TextList& ConnectionList,
                              TextList& StartSymbolList) {
  ConnectionList.clear();
  ListConnections(model, diagramId, ConnectionList);
  if (ConnectionList.empty()) {
    ShowWarning(strings, message_box, kMessageNoConnection);
    return false;
  }
  RemoveDuplicateConnections(ConnectionList);

  StartSymbolList.clear();
  ListStartSymbols(model, diagramId, ConnectionList, StartSymbolList);
  if (StartSymbolList.empty()) {
    ShowWarning(strings, message_box, kMessageNoStartSymbol);
    return false;
  }

  SymbolIdList.clear();
  ForEachSymbol(model, diagramId, kTypeAny, [&](int32_t handle) {
    ListSymbolId(model, diagramId, handle, SymbolIdList);
  });
  return true;
}

// The records stay in place while their ends are looked up, so the index
// holds only their numbers; the kept ones then move up in order.
void RemoveDuplicateConnections(TextList& ConnectionList) {
  const size_t count = ConnectionList.size();
  if (count >= 0x7FFFFFFFu) {
    ThrowOverflow("ConnectionList holds too many records to compare");
  }
  FirstTextIndex first_of_ends(count);
  auto ends_of = [&](uint32_t number) {
    return EndsOf(ConnectionList[number - 1]);
  };
  std::vector<char> kept(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t number = static_cast<uint32_t>(i + 1);
    kept[i] = first_of_ends.Insert(EndsOf(ConnectionList[i]), number,
                                   ends_of) == number;
  }
  size_t next = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!kept[i]) continue;
    if (next != i) ConnectionList[next] = std::move(ConnectionList[i]);
    ++next;
  }
  ConnectionList.resize(next);
}

bool IsLayoutSymbolType(int32_t type_code) {
  switch (type_code) {
    case kTypePool:
    case kTypeSwimlane:
    case kTypeSequenceConnection:
    case kTypeMessageConnection:
    case kTypeAssociation:
      return false;
    default:
      return true;
  }
}

}  // namespace kovdgm

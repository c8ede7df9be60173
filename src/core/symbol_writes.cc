// Host calls of the write-back: open by id, quiet writes and saves, and
// positions written with their name labels.
#include "core/symbol_writes.h"

#include <algorithm>

#include "core/host_calls.h"
#include "core/numbers.h"

namespace kovdgm {
namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
int64_t CharacterCount(std::string_view text) {
  // Continuation bytes have the top bits 10. A two-byte letter such as C3 A9 counts once, for its
  // C3.
  return std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
}

}  // namespace

bool OpenSymbolWithId(HostModel& model, int32_t diagram_id, int32_t id,
                      int32_t& reference) {
  // The host writes into a local, so a failed open leaves the caller's `reference` as it was.
  int32_t opened = 0;
  int32_t status = 0;
  model.OpenSymbolById(diagram_id, id, opened, status);
  if (status != 0) return false;
  reference = opened;
  return true;
}

void SetPropertyQuietly(HostModel& model, int32_t diagram_id, int32_t reference,
                        int32_t property_code, const std::string& text) {
  int32_t status = 0;
  model.SetSymbolProperty(diagram_id, reference, property_code, text, status);
}

void RefreshDiagramQuietly(HostModel& model, int32_t diagram_id) {
  int32_t status = 0;
  model.RefreshDiagram(diagram_id, status);
}

void SaveDiagramQuietly(HostModel& model, int32_t diagram_id) {
  int32_t flag = 0;
  int32_t status = 0;
  model.SaveDiagram(diagram_id, flag, status);
}

bool NameLabelOffset(int32_t type_code, std::string_view name, Coord& x_offset,
                     Coord& y_offset) {
  // Counted in 64 bits, so that a very long name reaches Checked16 as its true product and raises
  // the overflow error instead of wrapping. A start symbol with 5 characters gets 5 * 5 - 25 = 0,
  // an activity with 10 gets 6 * 10 - 75 = -15.
  int64_t n = CharacterCount(name);
  if (type_code == kTypeStartSymbol) {
    x_offset = Checked16(5 * n - 25, "name label x offset");
    y_offset = 60;
    return true;
  }
  if (type_code == kTypeActivity) {
    x_offset = Checked16(6 * n - 75, "name label x offset");
    y_offset = 100;
    return true;
  }
  return false;
}

bool GetNameLabelOffset(HostModel& model, int32_t diagram_id, int32_t reference,
                        std::string_view name, Coord& x_offset,
                        Coord& y_offset) {
  std::string type_text;
  // When the read fails the text is still blanks, which read as 0; that is neither type with a
  // label, so the result is false and the offsets stay untouched.
  ReadProperty(model, diagram_id, reference, kPropertyType, kValueBufferLength,
               type_text);
  return NameLabelOffset(TextTo32(type_text, "type code"), name, x_offset, y_offset);
}

void WritePositionAndNameLabel(HostModel& model, int32_t diagram_id,
                               int32_t reference, std::string_view name,
                               Coord x, Coord y) {
  // The position goes out before the label is worked out, so an overflow error from the label's
  // arithmetic comes after the symbol has been given its new position.
  SetPropertyQuietly(model, diagram_id, reference, kPropertyPosition,
                     PairText(x, y));
  Coord dx = 0;
  Coord dy = 0;
  if (GetNameLabelOffset(model, diagram_id, reference, name, dx, dy)) {
    // The x offset is added and the y offset subtracted. An activity with a 10-character name at
    // "250 130" gets its label at 250 - 15 and 130 - 100, written as "235 30".
    SetPropertyQuietly(
        model, diagram_id, reference, kPropertyNameLabel,
        PairText(Add16(x, dx, "name label x"), Sub16(y, dy, "name label y")));
  }
}

}  // namespace kovdgm

// Forwarding from the C++ host interfaces to a foreign host's C functions.
#include "capi/c_host.h"

#include <cstring>
#include <vector>

#include "kovdgm/errors.h"

namespace kovdgm::capi {
namespace {

// Room for one property value. Names are the longest values the layout
// reads; a host whose value does not fit fails the call instead of handing
// over a cut text.
constexpr int32_t kPropertyCapacity = 65536;
// Counts the closing NUL, so a message text has at most 4095 bytes.
constexpr int32_t kMessageCapacity = 4096;

// Builds a message such as "open_symbol answered 5 (diagram 7)"; the last part comes from the
// caller and brings its own leading space.
[[noreturn]] void FailCall(const char* function, int32_t result,
                           const std::string& about) {
  throw HostCallError(std::string(function) + " answered " +
                      std::to_string(result) + about);
}

// Calls `function` of the table and fails the run on a non-zero result; a
// missing function is a failed call too, since the run cannot do without it.
template <typename Function, typename... Arguments>
void Call(const char* name, Function function, const std::string& about,
          Arguments... arguments) {
  if (function == nullptr) {
    throw HostCallError(std::string("the host gives no function ") + name);
  }
  // This result says whether the call itself worked. The status a host writes through a pointer is
  // a separate answer, which goes back to the layout unjudged and does not end the run.
  int32_t result = function(arguments...);
  if (result != 0) FailCall(name, result, about);
}

std::string InDiagram(int32_t diagram_id) {
  return " (diagram " + std::to_string(diagram_id) + ")";
}

// Property calls name the reference and the property as well, since the diagram alone would not
// show which of many reads or writes failed.
std::string OfReference(int32_t diagram_id, int32_t reference,
                        int32_t property_code) {
  return " (diagram " + std::to_string(diagram_id) + ", reference " +
         std::to_string(reference) + ", property " +
         std::to_string(property_code) + ")";
}

}  // namespace

// The found symbol and the end flag are written straight into the caller's variables through their
// addresses. The filter's C string belongs to the caller's string, so a host may read it only
// during the call.
void CHostModel::FindNextSymbol(int32_t diagram_id, int32_t previous,
                                const std::string& name_filter,
                                int32_t type_code, int32_t& found,
                                int32_t& end) {
  Call("find_next_symbol", table_.find_next_symbol, InDiagram(diagram_id),
       table_.context, diagram_id, previous, name_filter.c_str(), type_code,
       &found, &end);
}

void CHostModel::OpenSymbol(int32_t diagram_id, int32_t handle,
                            int32_t& reference, int32_t& status) {
  Call("open_symbol", table_.open_symbol, InDiagram(diagram_id),
       table_.context, diagram_id, handle, &reference, &status);
}

void CHostModel::OpenSymbolById(int32_t diagram_id, int32_t id,
                                int32_t& reference, int32_t& status) {
  Call("open_symbol_by_id", table_.open_symbol_by_id, InDiagram(diagram_id),
       table_.context, diagram_id, id, &reference, &status);
}

void CHostModel::GetSymbolProperty(int32_t diagram_id, int32_t reference,
                                   int32_t property_code, std::string& buffer,
                                   int32_t length, int32_t& status) {
  // One buffer per thread, reused: the layout reads many properties.
  thread_local std::vector<char> room(kPropertyCapacity);
  // Clamps the length so the blanks and their NUL fit the room: -1 gives 0, 80 stays 80, and 70000
  // gives 65535, leaving the last byte for the NUL.
  int32_t blanks = length < 0 ? 0
                   : length >= kPropertyCapacity ? kPropertyCapacity - 1
                                                 : length;
  // The room still holds the previous property's text, so it is prepared afresh: the host finds a
  // string of that many blanks, which it may overwrite.
  std::memset(room.data(), ' ', static_cast<size_t>(blanks));
  room[static_cast<size_t>(blanks)] = '\0';
  std::string about = OfReference(diagram_id, reference, property_code);
  // The host gets both the requested length and the full capacity, so it can write a value longer
  // than the requested length as long as the NUL fits too.
  Call("get_symbol_property", table_.get_symbol_property, about,
       table_.context, diagram_id, reference, property_code, room.data(),
       blanks, kPropertyCapacity, &status);
  if (status != 0) return;  // the buffer stays as the layout gave it
  // Searches the whole room and not just the blanks, because the value may be longer than they
  // were. Without a NUL inside the room the value has no known end.
  const void* nul = std::memchr(room.data(), '\0', room.size());
  if (nul == nullptr) {
    throw HostCallError("get_symbol_property wrote a value of more than " +
                        std::to_string(kPropertyCapacity - 1) +
                        " bytes, or none ending in NUL" + about);
  }
  // Takes exactly the bytes before the NUL, so the buffer may end up shorter or longer than the
  // requested length, and trailing blanks the host left are kept.
  buffer.assign(room.data(), static_cast<size_t>(static_cast<const char*>(nul) - room.data()));
}

void CHostModel::SetSymbolProperty(int32_t diagram_id, int32_t reference,
                                   int32_t property_code,
                                   const std::string& text, int32_t& status) {
  Call("set_symbol_property", table_.set_symbol_property,
       OfReference(diagram_id, reference, property_code), table_.context,
       diagram_id, reference, property_code, text.c_str(), &status);
}

void CHostModel::CloseSymbol(int32_t diagram_id, int32_t reference,
                             int32_t& status) {
  Call("close_symbol", table_.close_symbol, InDiagram(diagram_id),
       table_.context, diagram_id, reference, &status);
}

void CHostModel::RefreshDiagram(int32_t diagram_id, int32_t& status) {
  Call("refresh_diagram", table_.refresh_diagram, InDiagram(diagram_id),
       table_.context, diagram_id, &status);
}

// The flag is passed by address, so the host sees the value the layout put there and may replace
// it.
void CHostModel::SaveDiagram(int32_t diagram_id, int32_t& flag,
                             int32_t& status) {
  Call("save_diagram", table_.save_diagram, InDiagram(diagram_id),
       table_.context, diagram_id, &flag, &status);
}

// This search is not tied to a diagram, so a failure names the relation and the item instead.
void CHostModel::FindNextRelated(int32_t previous, int32_t relation_code,
                                 int32_t item_id, int32_t& found,
                                 int32_t& end) {
  Call("find_next_related", table_.find_next_related,
       " (relation " + std::to_string(relation_code) + ", item " +
           std::to_string(item_id) + ")",
       table_.context, previous, relation_code, item_id, &found, &end);
}

void CHostModel::IsDiagramModified(int32_t& flag) {
  Call("is_diagram_modified", table_.is_diagram_modified, "", table_.context,
       &flag);
}

HostModel* CHostServices::RequestModel(std::string_view interface_name) {
  const kovdgm_host_model* table = nullptr;
  // A string_view need not end in a NUL, which the C function needs, hence the copy.
  std::string name(interface_name);
  Call("request_model", host_.request_model, " (interface " + name + ")",
       host_.context, name.c_str(), &table);
  // A call that works but hands back no table means the host has no such model; that is passed on
  // as null, not thrown as a failed call.
  if (table == nullptr) return nullptr;
  // The wrapper keeps its own copy of the table, so the host's struct need not outlive this call,
  // though its context and functions must. The returned pointer belongs to this object, and
  // another request replaces the model behind it.
  model_.emplace(*table);
  return &*model_;
}

std::string CHostServices::GetMessageText(int32_t message_id) {
  std::vector<char> room(kMessageCapacity, '\0');
  Call("get_message_text", host_.get_message_text,
       " (message " + std::to_string(message_id) + ")", host_.context,
       message_id, room.data(), kMessageCapacity);
  // Guards against a host that fills the room without ending the text: 4096 written bytes give
  // 4095, and the last is lost.
  room.back() = '\0';
  return std::string(room.data());
}

int32_t CHostServices::Show(const std::string& text, const std::string& title,
                            int32_t style) {
  // Stays 0 if the host reports success without writing an answer.
  int32_t answer = 0;
  Call("show_message_box", host_.show_message_box, "", host_.context,
       text.c_str(), title.c_str(), style, &answer);
  return answer;
}

}  // namespace kovdgm::capi

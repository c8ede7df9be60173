// The host object model as the layout sees it: the diagram model, the
// launcher that hands it out, the message table, and two platform services
// (a modal message box and a random source). Codes here are stored in
// documents and used by hosts; never renumber them.
//
// Threads: a run calls these interfaces only from the thread that called
// Application::Run, before Run returns; a program that runs several
// Applications at once on one service must make that service safe to call
// from those threads. LayOut's tries use services of their own, except the
// caller's message box, which only the caller's thread is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kovdgm/export.h"

namespace kovdgm {

// Symbol type codes.
inline constexpr int32_t kTypeAny = 0;
inline constexpr int32_t kTypeActivity = 6;
inline constexpr int32_t kTypeStartSymbol = 12;
inline constexpr int32_t kTypeEvent = 777;
inline constexpr int32_t kTypeGateway = 778;
inline constexpr int32_t kTypePool = 779;
inline constexpr int32_t kTypeSwimlane = 780;
inline constexpr int32_t kTypeSequenceConnection = 781;
inline constexpr int32_t kTypeMessageConnection = 782;
inline constexpr int32_t kTypeAssociation = 783;
inline constexpr int32_t kTypeGroupBox = 848;
// The kind the BPMN host gives to data objects, stores and annotations.
inline constexpr int32_t kTypeArtifact = 900;

// Relation codes for FindNextRelated.
inline constexpr int32_t kRelationOrigin = 7;        // found value: symbol id
inline constexpr int32_t kRelationDestination = 9;   // found value: symbol id
inline constexpr int32_t kRelationFramedSymbol = 28; // found value: a handle for OpenSymbol
inline constexpr int32_t kRelationPoolOfSwimlane = 29;  // found value: pool id

// Property codes. Positions name the right edge and the bottom edge
// ("x y"); sizes are "width height".
inline constexpr int32_t kPropertyType = 0;
inline constexpr int32_t kPropertyPosition = 2;
inline constexpr int32_t kPropertySize = 3;
inline constexpr int32_t kPropertyNameLabel = 20;  // written only
inline constexpr int32_t kPropertyName = 23;
inline constexpr int32_t kPropertyId = 42;  // plain decimal id

// Message ids of the host's message table.
inline constexpr int32_t kMessageSaveQuestion = 2333;
inline constexpr int32_t kMessageBoxTitle = 45237;
inline constexpr int32_t kMessageNoConnection = 45238;
inline constexpr int32_t kMessageNoStartSymbol = 45239;

// Message box styles and answers.
inline constexpr int32_t kStyleYesNoCancelQuestion = 35;
inline constexpr int32_t kStyleOkExclamation = 48;
inline constexpr int32_t kAnswerOk = 1;
inline constexpr int32_t kAnswerCancel = 2;
inline constexpr int32_t kAnswerYes = 6;
inline constexpr int32_t kAnswerNo = 7;

// The diagram's object model. Ids, handles, flags and statuses are 32-bit;
// status 0 is success, an end flag other than 0 means nothing more was found.
// A call that fails as a call throws HostCallError; a non-zero status is an
// ordinary out-value.
class KOVDGM_API HostModel {
 public:
  HostModel() = default;
  HostModel(const HostModel&) = delete;
  HostModel& operator=(const HostModel&) = delete;
  virtual ~HostModel() = default;

  // Next symbol of `type_code` (0: any) after `previous` (0 to start).
  virtual void FindNextSymbol(int32_t diagram_id, int32_t previous,
                              const std::string& name_filter,
                              int32_t type_code, int32_t& found,
                              int32_t& end) = 0;
  virtual void OpenSymbol(int32_t diagram_id, int32_t handle,
                          int32_t& reference, int32_t& status) = 0;
  // Id 0 never opens.
  virtual void OpenSymbolById(int32_t diagram_id, int32_t id,
                              int32_t& reference, int32_t& status) = 0;
  // `buffer` arrives holding `length` blanks. On status 0 the host replaces
  // it with the whole value text, unpadded, even when longer than `length`;
  // on a non-zero status the buffer is left untouched.
  virtual void GetSymbolProperty(int32_t diagram_id, int32_t reference,
                                 int32_t property_code, std::string& buffer,
                                 int32_t length, int32_t& status) = 0;
  virtual void SetSymbolProperty(int32_t diagram_id, int32_t reference,
                                 int32_t property_code,
                                 const std::string& text,
                                 int32_t& status) = 0;
  virtual void CloseSymbol(int32_t diagram_id, int32_t reference,
                           int32_t& status) = 0;
  virtual void RefreshDiagram(int32_t diagram_id, int32_t& status) = 0;
  // `flag` is a variable holding 0, passed by reference.
  virtual void SaveDiagram(int32_t diagram_id, int32_t& flag,
                           int32_t& status) = 0;
  virtual void FindNextRelated(int32_t previous, int32_t relation_code,
                               int32_t item_id, int32_t& found,
                               int32_t& end) = 0;
  // `flag` non-zero when the diagram has unsaved changes.
  virtual void IsDiagramModified(int32_t& flag) = 0;
};

// Hands out the model by interface name ("IKovImf"). Answers nullptr when
// it has no object of that interface; the layout treats that as a type
// mismatch.
class KOVDGM_API HostLauncher {
 public:
  HostLauncher() = default;
  HostLauncher(const HostLauncher&) = delete;
  HostLauncher& operator=(const HostLauncher&) = delete;
  virtual ~HostLauncher() = default;

  virtual HostModel* RequestModel(std::string_view interface_name) = 0;
};

// The host's message table: the text of a message id. A table that cannot
// answer throws (HostCallError), which ends the run.
class KOVDGM_API HostStringTable {
 public:
  HostStringTable() = default;
  HostStringTable(const HostStringTable&) = delete;
  HostStringTable& operator=(const HostStringTable&) = delete;
  virtual ~HostStringTable() = default;

  virtual std::string GetMessageText(int32_t message_id) = 0;
};

// A modal message box: text, title and a style (buttons plus icon, such as
// kStyleYesNoCancelQuestion); answers the button pressed (kAnswerYes ...).
// What it throws ends the run as a failed host call.
class KOVDGM_API MessageBox {
 public:
  MessageBox() = default;
  MessageBox(const MessageBox&) = delete;
  MessageBox& operator=(const MessageBox&) = delete;
  virtual ~MessageBox() = default;

  virtual int32_t Show(const std::string& text, const std::string& title,
                       int32_t style) = 0;
};

// Uniform numbers in [0, 1). Next never fails.
class KOVDGM_API RandomSource {
 public:
  RandomSource() = default;
  RandomSource(const RandomSource&) = delete;
  RandomSource& operator=(const RandomSource&) = delete;
  virtual ~RandomSource() = default;

  virtual double Next() = 0;
  // Asked once per thread search. A clock-seeded source takes a new seed
  // from the clock; a seeded source ignores it, so one stream serves a run.
  virtual void Reseed() = 0;
};

// The product's generator: SplitMix64. With a seed the stream is fixed for
// every machine and version; without one it is seeded from the clock. Never
// fails but for memory; each source is used by one thread at a time, and
// sources are independent of each other.
KOVDGM_API std::unique_ptr<RandomSource> MakeRandomSource(
    std::optional<uint64_t> seed = std::nullopt);

}  // namespace kovdgm

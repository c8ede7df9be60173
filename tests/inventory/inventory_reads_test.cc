// Tests of what the inventories ask the host for: which properties, in which
// order, into buffers of how many blanks, and when the symbol is closed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "faulty_host.h"
#include "groupbox/group_box_inventory.h"
#include "inventory/step1_inventory_existing_swimlanes.h"
#include "inventory/step2_inventory_existing_symbols.h"
#include "inventory/symbol_affiliation.h"
#include "inventory_fixtures.h"
#include "scripted_services.h"
#include "test_host.h"

namespace kovdgm::testing {
namespace {

// Writes the symbol calls as one line: "open" (by handle), "open-id",
// "close", and each read as "code/length", marked "!" when the buffer did
// not arrive as exactly `length` blanks.
class ReadRecorder : public FaultyHost {
 public:
  using FaultyHost::FaultyHost;

  void OpenSymbol(int32_t diagram_id, int32_t handle, int32_t& reference,
                  int32_t& status) override {
    Note("open");
    FaultyHost::OpenSymbol(diagram_id, handle, reference, status);
  }
  void OpenSymbolById(int32_t diagram_id, int32_t id, int32_t& reference,
                      int32_t& status) override {
    Note("open-id");
    FaultyHost::OpenSymbolById(diagram_id, id, reference, status);
  }
  void GetSymbolProperty(int32_t diagram_id, int32_t reference,
                         int32_t property_code, std::string& buffer,
                         int32_t length, int32_t& status) override {
    bool fresh = buffer == std::string(static_cast<size_t>(length), ' ');
    Note(std::to_string(property_code) + "/" + std::to_string(length) +
         (fresh ? "" : "!"));
    FaultyHost::GetSymbolProperty(diagram_id, reference, property_code, buffer,
                                  length, status);
  }
  void CloseSymbol(int32_t diagram_id, int32_t reference,
                   int32_t& status) override {
    Note("close");
    FaultyHost::CloseSymbol(diagram_id, reference, status);
  }

  const std::string& calls() const { return calls_; }

 private:
  void Note(const std::string& call) {
    if (!calls_.empty()) calls_ += " ";
    calls_ += call;
  }
  std::string calls_;
};

TEST(InventoryReads, AskForEachPropertyInOrderIntoAFreshBufferOfBlanks) {
  const std::string pool = Pool(100, "Sales", 700, 700);
  const std::string lane = Lane(110, "Clerk", 700, 700, 100);
  const std::string start = Shape(1, kTypeStartSymbol, "S", 100);
  const std::string activity = Shape(2, kTypeActivity, "A", 200);
  const std::string link = Link(900, kTypeSequenceConnection, 1, 2);
  const std::string box = Box(500, "Box", 700, 400, 400, 300, "1");
  const std::string lane_or_pool = "open 23/81 42/10 2/10 3/10 close";
  const std::string scanned = "open 23/81 42/10 0/10 2/10 3/10 close";
  const std::string listed = "open 0/10 42/10 close";

  NumberedStringTable strings;
  ScriptedMessageBox message_box;
  // Lists the inventories append to; only the calls are looked at here.
  TextList first, second, third;
  AffiliatedSymbolLists affiliated;
  struct Case {
    const char* name;
    std::string symbols;
    std::function<void(HostModel&)> inventory;
    std::string calls;
  };
  const Case cases[] = {
      {"pools", pool, [&](HostModel& m) { InventoryPools(m, 1, first); },
       lane_or_pool},
      {"swimlanes", Lines({pool, lane}),
       [&](HostModel& m) { InventorySwimlanes(m, 1, first); }, lane_or_pool},
      {"filing", start,
       [&](HostModel& m) { AffiliateSymbols(m, 1, {"1"}, {}, {}, affiliated); },
       "open-id 23/81 0/10 2/10 3/10 close"},
      // The connection's id, its origin's type, then every symbol's type
      // and id in document order.
      {"symbols and connections", Lines({start, activity, link}),
       [&](HostModel& m) {
         InventoryExistingSymbols(m, 1, strings, message_box, first, second,
                                  third);
       },
       "open 42/10 close open-id 0/10 close " + listed + " " + listed + " " +
           listed},
      // Every symbol is scanned; the framed one is read type first.
      {"group boxes", Lines({start, box}),
       [&](HostModel& m) { InventoryGroupBoxes(m, 1, first, second); },
       scanned + " " + scanned + " open 0/10 23/81 42/10 2/10 3/10 close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = HostFromJson(DiagramJson(c.symbols));
    ReadRecorder recorder(*host);
    c.inventory(recorder);
    EXPECT_EQ(recorder.calls(), c.calls);
  }
}

}  // namespace
}  // namespace kovdgm::testing

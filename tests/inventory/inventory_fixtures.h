// Small builders for the inventory tests: one JSON line per symbol of a
// test diagram, and a message table that answers "message <id>".
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "faulty_host.h"
#include "store/memory_host.h"
#include "kovdgm/errors.h"
#include "kovdgm/host_model.h"

namespace kovdgm::testing {

// A symbol whose position is (500, y) and whose size is (100, height).
inline std::string Shape(int32_t id, int32_t type, const std::string& name,
                         int y, int height = 60) {
  return R"({"id": )" + std::to_string(id) + R"(, "type": )" +
         std::to_string(type) + R"(, "name": ")" + name +
         R"(", "position": [500, )" + std::to_string(y) +
         R"(], "size": [100, )" + std::to_string(height) + "]}";
}

inline std::string Pool(int32_t id, const std::string& name, int y,
                        int height) {
  return Shape(id, kTypePool, name, y, height);
}

// A swimlane; pool 0 means a lane in no pool.
inline std::string Lane(int32_t id, const std::string& name, int y,
                        int height, int32_t pool) {
  std::string line = Shape(id, kTypeSwimlane, name, y, height);
  if (pool == 0) return line;
  line.pop_back();
  return line + R"(, "pool": )" + std::to_string(pool) + "}";
}

inline std::string Link(int32_t id, int32_t type, int32_t origin,
                        int32_t destination) {
  return R"({"id": )" + std::to_string(id) + R"(, "type": )" +
         std::to_string(type) + R"(, "origin": )" + std::to_string(origin) +
         R"(, "destination": )" + std::to_string(destination) + "}";
}

// A group box at (x, y) of size (width, height) framing `frames` ("1, 2").
inline std::string Box(int32_t id, const std::string& name, int x, int y,
                       int width, int height, const std::string& frames) {
  return R"({"id": )" + std::to_string(id) + R"(, "type": 848, "name": ")" +
         name + R"(", "position": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(], "size": [)" + std::to_string(width) +
         ", " + std::to_string(height) + R"(], "frames": [)" + frames + "]}";
}

inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += ",\n";
    joined += line;
  }
  return joined;
}

// A host operation whose nth call hands back status 1 (FaultyHost).
struct StatusFault {
  const char* name;
  const char* operation;
  int nth;
};

inline bool FailsAnOpen(const StatusFault& fault) {
  return std::string_view(fault.operation).starts_with("OpenSymbol");
}

// Every symbol that opened was closed again, and nothing else was:
// `unopened` of the open calls failed (the injected one included).
inline void ExpectOpenedSymbolsClosed(const host::MemoryHost& host,
                                      const FaultyHost& faulty, int unopened) {
  EXPECT_EQ(host.open_reference_count(), 0);
  EXPECT_EQ(faulty.CallCount("CloseSymbol"),
            faulty.CallCount("OpenSymbol") +
                faulty.CallCount("OpenSymbolById") - unopened);
}

// `action` raises a LayoutError of `code` whose message names `fragment`.
inline void ExpectLayoutError(const std::function<void()>& action,
                              ErrorCode code, const std::string& fragment) {
  try {
    action();
    ADD_FAILURE() << "no error";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), code);
    EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos)
        << error.what();
  }
}

class NumberedStringTable : public HostStringTable {
 public:
  std::string GetMessageText(int32_t message_id) override {
    return "message " + std::to_string(message_id);
  }
};

}  // namespace kovdgm::testing

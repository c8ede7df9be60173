// The last guard of saving: a document that would not read back is never
// written, in either format, and the file keeps what it had.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/document_file.h"
#include "store/document_error.h"

namespace kovdgm::host {
namespace {

namespace fs = std::filesystem;

// One task with one shape, so symbols[0] of the first diagram is the task whose size the test
// spoils.
constexpr char kBpmn[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" id="D">
  <bpmn:process id="P"><bpmn:task id="T" /></bpmn:process>
  <bpmndi:BPMNDiagram id="BD"><bpmndi:BPMNPlane id="BP" bpmnElement="P">
    <bpmndi:BPMNShape id="T_di" bpmnElement="T"><dc:Bounds x="10" y="10" width="100" height="80" /></bpmndi:BPMNShape>
  </bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>
)";

// A single diagram with number 1; appending a copy of it is enough to use that number twice.
constexpr char kJson[] = R"({
  "kovdgm": 1,
  "diagrams": [
    {
      "number": 1,
      "name": "Main",
      "modified": false,
      "symbols": [
        {"id": 1, "type": 6, "name": "Task", "position": [110, 90], "size": [100, 80]}
      ]
    }
  ]
}
)";

// Gives each test a folder of its own under the temporary directory. The process id in the name
// keeps test processes that run at the same time apart, and the folder is removed with its content
// after the test, also when an assertion failed.
class SaveGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kovdgm-save-guard-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The stream is a temporary that is flushed and closed at the end of its statement, so the file
  // is complete before the path is handed to a reader.
  std::string Put(const std::string& name, const std::string& content) const {
    std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts the direct entries of the folder; the empty braces stand for the end iterator.
  size_t Entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
};

TEST_F(SaveGuard, WhatWouldNotReadBackIsRefusedAndTheFileKept) {
  struct Case {
    const char* name;
    std::string content;
    DocumentFormat format;
    void (*spoil)(DiagramStore&);  // makes the store write a document its reader refuses
    const char* reason;
  };
  // The first case turns the task's width from 100 into -100, the second appends the diagram
  // numbered 1 once more. Both stores can be built in memory, and the fault shows when the written
  // text is read.
  const Case cases[] = {
      {"doc.bpmn", kBpmn, DocumentFormat::kBpmn,
       [](DiagramStore& store) { store.diagrams()[0].symbols[0].size = {-100, 80}; },
       "negative width or height"},
      {"doc.json", kJson, DocumentFormat::kJson,
       [](DiagramStore& store) { store.diagrams().push_back(store.diagrams()[0]); },
       "diagram number 1 is used twice"},
  };
  for (const Case& c : cases) {
    std::string path = Put(c.name, c.content);
    DocumentFile document = DocumentFile::Load(path, c.format);
    // The copy takes the damage, so the document's own store stays sound for the second save
    // below.
    DiagramStore spoilt = document.store();
    c.spoil(spoilt);
    try {
      document.Save(spoilt, path);
      ADD_FAILURE() << c.name << ": saved";
    } catch (const UnreadableOutputError& error) {
      // The message must say what happened, give the reader's reason and name the file that was
      // kept.
      std::string message = error.what();
      EXPECT_NE(message.find("would not read back"), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_NE(message.find(path + " is left as it was"), std::string::npos) << message;
    }
    // Comparing the whole content also catches a file that was cut short or partly rewritten
    // before the refusal.
    EXPECT_EQ(Get(path), c.content) << c.name;
    // A sound store still saves.
    document.Save(document.store(), path);
    // The check is that the file loads again, not that its bytes equal the first content.
    EXPECT_NO_THROW(DocumentFile::Load(path, c.format)) << c.name;
  }
  // Both saves of a case go to the path that Put created, so two cases leave two files and a third
  // entry would be a leftover.
  EXPECT_EQ(Entries(), 2u);  // no temporary left behind
}

}  // namespace
}  // namespace kovdgm::host

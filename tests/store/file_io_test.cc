// Tests of whole-file reading and atomic replacement, and of saving and
// loading JSON documents through them.
#include "store/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/document_error.h"
#include "json/json_document.h"
#include "test_host.h"

namespace kovdgm::host {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    folder_ = fs::temp_directory_path() /
              ("kovdgm-file-io-" + std::to_string(::getpid()) + "-" +
               std::to_string(++counter));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const {
    return (folder_ / name).string();
  }
  void Put(const std::string& name, const std::string& content) const {
    std::ofstream(PathOf(name), std::ios::binary) << content;
  }
  std::string Get(const std::string& name) const {
    return ReadWholeFile(PathOf(name));
  }
  // Names in the folder; a temporary file left behind shows up here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs `write`, which must fail with a DocumentError naming `path`.
  template <typename Write>
  void ExpectFailure(const std::string& path, Write write) const {
    try {
      write();
      ADD_FAILURE() << "no error for " << path;
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.file(), path);
      EXPECT_FALSE(error.what_is_wrong().empty());
    }
  }

  fs::path folder_;
};

TEST_F(FileIoTest, ReadWholeFileReadsEveryByte) {
  std::string content("line 1\r\nline 2\0tail", 19);
  content += std::string(200000, 'x');
  Put("a.json", content);
  EXPECT_EQ(Get("a.json"), content);
  Put("empty.json", "");
  EXPECT_EQ(Get("empty.json"), "");
}

TEST_F(FileIoTest, ReadWholeFileFailsForMissingFileAndFolder) {
  for (const std::string& path : {PathOf("missing.json"), folder_.string()}) {
    try {
      ReadWholeFile(path);
      ADD_FAILURE() << "read " << path;
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.file(), path);
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
    }
  }
  try {
    ReadWholeFile(PathOf("missing.json"));
  } catch (const DocumentError& error) {
    EXPECT_NE(error.what_is_wrong().find("No such file"), std::string::npos)
        << error.what();
  }
}

TEST_F(FileIoTest, WriteFileAtomicallyReplacesAndKeepsPermissions) {
  Put("a.json", "old content that is longer than the new one");
  ::chmod(PathOf("a.json").c_str(), 0640);
  WriteFileAtomically(PathOf("a.json"), "new");
  EXPECT_EQ(Get("a.json"), "new");
  EXPECT_EQ(fs::status(PathOf("a.json")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write |
                fs::perms::group_read);
  WriteFileAtomically(PathOf("b.json"), "fresh");
  EXPECT_EQ(Get("b.json"), "fresh");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.json", "b.json"}));
}

TEST_F(FileIoTest, FailedReplaceOverAFolderLeavesItAndNoTemporaryFile) {
  fs::create_directory(folder_ / "target.json");
  Put("target.json/inside", "kept");
  ExpectFailure(PathOf("target.json"),
                [&] { WriteFileAtomically(PathOf("target.json"), "new"); });
  EXPECT_EQ(Get("target.json/inside"), "kept");
  EXPECT_EQ(Names(), (std::vector<std::string>{"target.json"}));
}

TEST_F(FileIoTest, WriteIntoAMissingFolderFailsNamingThePath) {
  std::string path = PathOf("no-such-folder/a.json");
  ExpectFailure(path, [&] { WriteFileAtomically(path, "new"); });
  EXPECT_TRUE(Names().empty());
}

// A file size limit makes the write itself fail part way, even for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(FileIoTest, FailedWriteLeavesTheOldFileIntact) {
  Put("a.json", "old");
  {
    FileSizeLimit limit(64);
    ExpectFailure(PathOf("a.json"), [&] {
      WriteFileAtomically(PathOf("a.json"), std::string(100000, 'n'));
    });
  }
  EXPECT_EQ(Get("a.json"), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.json"}));
}

TEST_F(FileIoTest, SavedDocumentLoadsBackEqual) {
  DiagramStore store = ParseJsonDocument(
      kovdgm::testing::DiagramJson(
          R"({"id": 1, "type": 12, "name": "Start", "position": [100, 60]})"),
      "inline");
  SaveJsonDocument(store, PathOf("doc.json"));
  EXPECT_EQ(LoadJsonDocument(PathOf("doc.json")), store);
  Put("bad.json", "{\n  \"kovdgm\": 1,\n  \"diagrams\": [{}]\n}\n");
  try {
    LoadJsonDocument(PathOf("bad.json"));
    ADD_FAILURE() << "loaded";
  } catch (const DocumentError& error) {
    EXPECT_EQ(error.file(), PathOf("bad.json"));
    EXPECT_EQ(error.where(), R"(entry 1 of "diagrams", key "number")");
  }
}

TEST_F(FileIoTest, FailedSaveOfADocumentKeepsTheOldDocument) {
  std::string old_text = kovdgm::testing::DiagramJson("");
  Put("doc.json", old_text);
  DiagramStore store = ParseJsonDocument(old_text, "inline");
  store.diagrams()[0].name = std::string(100000, 'n');
  {
    FileSizeLimit limit(64);
    ExpectFailure(PathOf("doc.json"),
                  [&] { SaveJsonDocument(store, PathOf("doc.json")); });
  }
  EXPECT_EQ(Get("doc.json"), old_text);
  EXPECT_EQ(Names(), (std::vector<std::string>{"doc.json"}));
}

}  // namespace
}  // namespace kovdgm::host

// Tests of whole-file reading and atomic replacement, and of saving and
// loading JSON documents through them.
#include "store/file_io.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "store/document_error.h"
#include "json/json_document.h"
#include "test_host.h"

namespace kovdgm::host {
namespace {

namespace fs = std::filesystem;

// Gives every test a folder of its own, so that a listing of its names can prove that a save left
// nothing behind. Files are prepared with plain streams but read back through ReadWholeFile, so a
// fault in reading can also show up in the tests of writing.
class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for tests within one process.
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
    // The stream truncates an existing file rather than replacing it, so permissions and hard
    // links survive. It is closed at the end of the statement, so the content is out before the
    // caller goes on.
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
    // A directory iterator gives no fixed order, and the tests compare against sorted lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs `write`, which must fail with a DocumentError naming `path`.
  template <typename Write>
  void ExpectFailure(const std::string& path, Write write) const {
    // The error must carry the path just as the caller passed it, not that of a temporary file. An
    // exception of another type escapes and fails the test by itself.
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
  // The length is given because a plain literal would end at the zero byte: 14 bytes come before
  // it, then the zero and the four of "tail", 19 in all.
  std::string content("line 1\r\nline 2\0tail", 19);
  content += std::string(200000, 'x');
  Put("a.json", content);
  EXPECT_EQ(Get("a.json"), content);
  Put("empty.json", "");
  EXPECT_EQ(Get("empty.json"), "");
}

// Files that do not tell their length: a pipe, and a file of /proc, whose
// size reads 0.
TEST_F(FileIoTest, ReadWholeFileReadsFilesOfUnknownLength) {
  const std::string fifo = PathOf("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string sent;
  // This makes 168890 bytes, more than a Linux pipe holds by default, so the content cannot arrive
  // in one piece and the reader must go on until the end of the stream.
  for (int i = 0; i < 30000; ++i) sent += std::to_string(i) + ",";
  // Opening a pipe for writing waits for a reader, so the writer needs its own thread; on this
  // thread it would block before the read began.
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << sent; });
  std::string received = ReadWholeFile(fifo);
  writer.join();
  EXPECT_EQ(received, sent);

  std::string status = ReadWholeFile("/proc/self/status");
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status.substr(0, 40);
  EXPECT_NE(status.find("\nPid:"), std::string::npos);
}

TEST_F(FileIoTest, ReadWholeFileFailsForMissingFileAndFolder) {
  // A folder can be opened for reading on Linux and fails only when it is read, so the two paths
  // test different points of failure.
  for (const std::string& path : {PathOf("missing.json"), folder_.string()}) {
    try {
      ReadWholeFile(path);
      ADD_FAILURE() << "read " << path;
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.file(), path);
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
    }
  }
  // No failure is added for a missing throw, because the loop above has already checked that this
  // path throws.
  try {
    ReadWholeFile(PathOf("missing.json"));
  } catch (const DocumentError& error) {
    EXPECT_NE(error.what_is_wrong().find("No such file"), std::string::npos)
        << error.what();
  }
}

TEST_F(FileIoTest, WriteFileAtomicallyReplacesAndKeepsPermissions) {
  // The old text is the longer one, so a write that forgot to shorten the file would leave its
  // tail behind.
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

// A file cannot be renamed over a folder, so the new content can be written in full and the
// replacement still fails. The temporary file must then be cleared away.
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
  // The missing folder must not be created on the way either.
  EXPECT_TRUE(Names().empty());
}

// A file size limit makes the write itself fail part way, even for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process when a write crosses the limit. Ignored, it lets the
    // write return an error, which is what the tests need; so it is set before the limit.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the limit
    // again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Both settings belong to the whole process, so they are put back when the scope ends; the limit
  // goes first, while the signal is still ignored.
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
    // The block keeps the limit to the failing save, so that later writes of the test program,
    // such as its reports, do not run into it.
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
  // The document is valid JSON but its first diagram is an empty object. The error must name the
  // file and the place inside it, counting entries from 1.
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
  // The long name makes the document far larger than the 64 bytes allowed below, so the save
  // breaks off while writing.
  store.diagrams()[0].name = std::string(100000, 'n');
  {
    FileSizeLimit limit(64);
    ExpectFailure(PathOf("doc.json"),
                  [&] { SaveJsonDocument(store, PathOf("doc.json")); });
  }
  EXPECT_EQ(Get("doc.json"), old_text);
  EXPECT_EQ(Names(), (std::vector<std::string>{"doc.json"}));
}

// Symbolic links are followed: the document they name is replaced, the
// links stay links. A dangling link names the file to create.
TEST_F(FileIoTest, SymbolicLinksAreFollowedToTheDocument) {
  fs::create_directory(folder_ / "real");
  struct Case {
    const char* link;
    std::string points_to;
    const char* document;
  };
  const Case cases[] = {
      {"relative.json", "real/a.json", "real/a.json"},
      {"absolute.json", PathOf("real/b.json"), "real/b.json"},
      {"chain.json", "relative.json", "real/a.json"},
      {"dangling.json", "real/new.json", "real/new.json"},
  };
  Put("real/a.json", "old a");
  Put("real/b.json", "old b");
  for (const Case& c : cases) {
    // A relative link is resolved from the folder that holds it, not from the working directory.
    // The last link is made although its document does not exist yet.
    fs::create_symlink(c.points_to, folder_ / c.link);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(SaveTarget(PathOf(c.link)), PathOf(c.document)) << c.link;
    // The text names the link used, so each round proves its own write, even for real/a.json,
    // which is reached both directly and through the chain.
    WriteFileAtomically(PathOf(c.link), std::string("new via ") + c.link);
    EXPECT_TRUE(fs::is_symlink(folder_ / c.link)) << c.link;
    EXPECT_EQ(fs::read_symlink(folder_ / c.link), c.points_to) << c.link;
    EXPECT_EQ(Get(c.document), std::string("new via ") + c.link) << c.link;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"absolute.json", "chain.json",
                                               "dangling.json", "real",
                                               "relative.json"}));
  std::vector<std::string> real;
  // Names lists the top folder alone, so the folder of the documents is checked here for temporary
  // files. Four links lead to three documents.
  for (const auto& entry : fs::directory_iterator(folder_ / "real")) {
    real.push_back(entry.path().filename().string());
  }
  std::sort(real.begin(), real.end());
  EXPECT_EQ(real, (std::vector<std::string>{"a.json", "b.json", "new.json"}));
}

TEST_F(FileIoTest, HardLinkedDocumentIsWrittenInPlaceAndKeepsItsLinks) {
  Put("a.json", "old content, longer than the new");
  fs::create_hard_link(folder_ / "a.json", folder_ / "b.json");
  struct stat before {};
  ASSERT_EQ(::stat(PathOf("a.json").c_str(), &before), 0);
  ino_t inode = before.st_ino;
  WriteFileAtomically(PathOf("a.json"), "new");
  struct stat after {};
  // The check goes through the other name: replacing a.json by a rename would give it a new inode
  // and leave b.json with the old content.
  ASSERT_EQ(::stat(PathOf("b.json").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, inode);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(Get("b.json"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.json", "b.json"}));

  // A write that fails part way puts the old content back.
  {
    // The limit stops the new content but leaves room for the three bytes of "new" that must be
    // put back.
    FileSizeLimit limit(64);
    ExpectFailure(PathOf("b.json"), [&] {
      WriteFileAtomically(PathOf("b.json"), std::string(100000, 'n'));
    });
  }
  EXPECT_EQ(Get("a.json"), "new");
  EXPECT_EQ(fs::hard_link_count(folder_ / "a.json"), 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.json", "b.json"}));
}

TEST_F(FileIoTest, ReplacedDocumentKeepsItsOwner) {
  // An ordinary user cannot give a file to another owner, so the setup below would fail.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  Put("a.json", "old");
  ASSERT_EQ(::chown(PathOf("a.json").c_str(), 4321, 4322), 0);
  ::chmod(PathOf("a.json").c_str(), 0604);
  WriteFileAtomically(PathOf("a.json"), "new");
  struct stat after {};
  ASSERT_EQ(::stat(PathOf("a.json").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 4321u);
  EXPECT_EQ(after.st_gid, 4322u);
  // The mask includes the set-id and sticky bits, so the save must not add one of those either.
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(Get("a.json"), "new");
}

// Someone else's file in a folder this process may write, writable by it:
// a new file would change the owner, so the file is written in place.
TEST_F(FileIoTest, DocumentWhoseOwnerCannotBeKeptIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Put("a.json", "old");
  ::chmod(PathOf("a.json").c_str(), 0666);
  ::chmod(folder_.c_str(), 0777);
  // The rights are given up in a child, because the test process must stay root to go on and clean
  // up.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, since after the user id is changed the process may no longer
    // change its group. Exit status 2 means this step failed, 3 that the save threw.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    try {
      WriteFileAtomically(PathOf("a.json"), "new");
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat after {};
  ASSERT_EQ(::stat(PathOf("a.json").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(Get("a.json"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.json"}));
}

TEST_F(FileIoTest, ReadOnlyDocumentIsRefusedUnlessForced) {
  Put("a.json", "old");
  ::chmod(PathOf("a.json").c_str(), 0444);
  fs::create_symlink("a.json", folder_ / "link.json");
  for (const char* name : {"a.json", "link.json"}) {
    // Root could open this file for writing despite its mode, so the refusal cannot be left to the
    // system's own check.
    EXPECT_THROW(CheckWritable(PathOf(name), false), ReadOnlyFileError);
    EXPECT_NO_THROW(CheckWritable(PathOf(name), true));
    try {
      WriteFileAtomically(PathOf(name), "new");
      ADD_FAILURE() << "wrote " << name;
    } catch (const ReadOnlyFileError& error) {
      // Through the link, the error names the link the caller gave, not the document behind it.
      EXPECT_EQ(error.file(), PathOf(name));
      EXPECT_NE(error.what_is_wrong().find("read-only"), std::string::npos);
    }
  }
  EXPECT_EQ(Get("a.json"), "old");
  WriteOptions forced;
  forced.force = true;
  WriteFileAtomically(PathOf("link.json"), "new", forced);
  EXPECT_EQ(Get("a.json"), "new");
  // Force lets the content change but does not make the document writable: its mode is still 0444.
  EXPECT_EQ(fs::status(folder_ / "a.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.json"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.json", "link.json"}));
}

// A pipe and a device get the content as a stream and stay what they are.
TEST_F(FileIoTest, PipesAndDevicesAreWrittenNotReplaced) {
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
  // The test holds a write end of its own until the save returns, so the
  // reader sees the end only then: a save that replaced the pipe instead of
  // writing it leaves the reader with nothing rather than hanging.
  int read_end = ::open(PathOf("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(read_end, 0);
  // The reading end is open already, so this does not wait. The non-blocking flag needed to open
  // that end alone is then cleared, so that the reader thread waits for data.
  int keeper = ::open(PathOf("pipe").c_str(), O_WRONLY);
  ASSERT_GE(keeper, 0);
  ::fcntl(read_end, F_SETFL, 0);
  std::string received;
  std::thread reader([&] {
    char block[65536];
    ssize_t n = 0;
    while ((n = ::read(read_end, block, sizeof block)) > 0) {
      received.append(block, static_cast<size_t>(n));
    }
    ::close(read_end);
  });
  // More than a pipe holds by default, so the save can finish only while the reader thread is
  // draining it.
  std::string content(300000, 'p');
  WriteFileAtomically(PathOf("pipe"), content);
  ::close(keeper);
  // The read loop ends when the last writing end is closed, so joining before the keeper is closed
  // would hang.
  reader.join();
  EXPECT_EQ(received, content);
  EXPECT_TRUE(fs::is_fifo(folder_ / "pipe"));

  // A null device of the test's own where the system lets us make one;
  // /dev/null itself otherwise.
  std::string device = PathOf("null");
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    device = "/dev/null";
  }
  WriteFileAtomically(device, content);
  struct stat after {};
  ASSERT_EQ(::stat(device.c_str(), &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, ::makedev(1, 3));
  std::vector<std::string> expected = {"pipe"};
  // The null device appears in the listing only if the test could make its own in the folder.
  if (device != "/dev/null") expected = {"null", "pipe"};
  EXPECT_EQ(Names(), expected);
}

// Runs WriteFileAtomically in a child that raises `signal_number` once
// the first megabyte of the new content is out, on the saving thread or on
// another one; answers the wait status.
int SaveInterruptedBy(int signal_number, const std::string& path,
                      const std::string& content, bool other_thread = false) {
  // The signal is meant to end the process that saves, so the save runs in a child and the test
  // reads its fate from the wait status: a signal, 0 for a finished save, or 3 for an exception.
  pid_t child = ::fork();
  if (child == 0) {
    // This thread just waits to receive the signal and is never joined; the child ends by the
    // signal or by _exit, which does not run its destructor.
    std::thread other;
    if (other_thread) {
      other = std::thread([] {
        while (true) ::pause();
      });
    }
    WriteOptions options;
    options.progress = [&](size_t, size_t) {
      if (other_thread) {
        ::pthread_kill(other.native_handle(), signal_number);
        ::usleep(20000);  // the other thread takes the signal meanwhile
      } else {
        ::raise(signal_number);
      }
    };
    try {
      WriteFileAtomically(path, content, options);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST_F(FileIoTest, InterruptedSaveRemovesItsTemporaryAndEndsByTheSignal) {
  // Eight megabytes, so the signal comes with most of the content still to be written.
  std::string content(8 << 20, 'n');
  Put("doc.json", "old");
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    int status = SaveInterruptedBy(signal_number, PathOf("doc.json"), content);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
    // The process must die of the signal itself after cleaning up, not exit with a status, so that
    // its parent can tell it was interrupted.
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(Names(), (std::vector<std::string>{"doc.json"})) << signal_number;
    EXPECT_EQ(Get("doc.json"), "old");
    // A new file is not left half made either.
    status = SaveInterruptedBy(signal_number, PathOf("new.json"), content);
    EXPECT_TRUE(WIFSIGNALED(status)) << signal_number;
    EXPECT_EQ(Names(), (std::vector<std::string>{"doc.json"})) << signal_number;
  }
}

TEST_F(FileIoTest, IgnoredSignalStaysIgnoredDuringASave) {
  Put("doc.json", "old");
  // Set before the fork, since the child inherits it. A save that installed its own handler
  // regardless would make the signal deadly again.
  void (*old_handler)(int) = ::signal(SIGHUP, SIG_IGN);
  int status = SaveInterruptedBy(SIGHUP, PathOf("doc.json"), "new");
  ::signal(SIGHUP, old_handler);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get("doc.json"), "new");
}

// Rewriting in place is not stopped half way: the signal waits until the
// new content is complete and the copy of the old one is gone.
TEST_F(FileIoTest, SignalDuringAnInPlaceWriteWaitsForTheWholeContent) {
  Put("a.json", "old");
  fs::create_hard_link(folder_ / "a.json", folder_ / "b.json");
  std::string content(4 << 20, 'n');
  for (bool other_thread : {false, true}) {
    // The previous round left the full new content. Resetting it makes this round prove its own
    // write, and since the file is truncated in place, b.json still shares it.
    Put("a.json", "old");
    int status =
        SaveInterruptedBy(SIGTERM, PathOf("a.json"), content, other_thread);
    ASSERT_TRUE(WIFSIGNALED(status)) << other_thread;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // Read through the second name, this shows that the shared file was completed, although the
    // child then died of the signal.
    EXPECT_EQ(Get("b.json"), content) << other_thread;
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.json", "b.json"}));
  }
}

// A signal that another thread of the process takes removes the temporary
// all the same.
TEST_F(FileIoTest, SignalOnAnotherThreadRemovesTheTemporary) {
  Put("doc.json", "old");
  int status = SaveInterruptedBy(SIGINT, PathOf("doc.json"),
                                 std::string(4 << 20, 'n'), true);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(Names(), (std::vector<std::string>{"doc.json"}));
  // Unlike the write in place, a replacement can be abandoned: the document keeps its old content
  // because the new one never took its name.
  EXPECT_EQ(Get("doc.json"), "old");
}

}  // namespace
}  // namespace kovdgm::host

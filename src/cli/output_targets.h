// The files one command writes, checked before anything is read: no two
// outputs may be the same file (after links are followed, also for files
// not made yet), no picture may be the input, and no read-only file is
// written without --force.
#pragma once

#include <string>
#include <vector>

namespace kovdgm::cli {

// One file the command is to write, and how the user named it there
// ("-o out.json", "--svg out.svg", "the document (in place)").
struct NamedOutput {
  std::string shown;
  std::string path;  // "-" for standard output
  bool is_picture = false;
};

// What tells one file from another: the device and inode of an existing
// file (standard output's for "-"), else the path a save would make, links
// followed and folders resolved. Character devices (/dev/null, a terminal)
// answer "", since they take any number of outputs; standard output on one
// answers "-". DocumentError when `path` is a loop of symbolic links.
std::string FileIdentity(const std::string& path);

// True when writing `a` and `b` would write one file: the same standard
// output, the same existing file, or the same file to be made.
bool SameOutputFile(const std::string& a, const std::string& b);

// UsageError when two outputs are one file or a picture is `input`;
// ReadOnlyFileError (a DocumentError) when an output is a read-only file
// and `force` is false.
void CheckOutputs(const std::vector<NamedOutput>& outputs,
                  const std::string& input, bool force);

}  // namespace kovdgm::cli

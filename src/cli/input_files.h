// The documents a command is given: files as named, and folders walked for
// the documents in them, so that every command takes many files and folders
// alike.
#pragma once

#include <string>
#include <vector>

namespace kovdgm::cli {

struct InputFile {
  std::string path;
  // Its name under an output folder: a file's own name, or for a file found
  // in a folder its path below that folder, so that files of one name in
  // two subfolders stay apart.
  std::string name;
};

// Each input as given, except that a folder stands for its .bpmn and .json
// files, found in it and its subfolders (names starting with "." passed
// over), in name order. UsageError for a folder that holds none. "-" stays
// as it is.
std::vector<InputFile> ExpandInputs(const std::vector<std::string>& inputs);

// True when any input is a folder.
bool AnyFolder(const std::vector<std::string>& inputs);

// `name` with its extension replaced by `extension` (".svg"): the picture
// of a document in an output folder.
std::string PictureName(const std::string& name, const std::string& extension);

}  // namespace kovdgm::cli

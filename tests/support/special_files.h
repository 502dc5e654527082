// Files of the kinds a workbook path may name besides a workbook: a FIFO,
// a folder, a sparse file of any size. Each lives in a folder of its own
// that goes, with what it holds, when the TempFolder does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The path of a file of that name in the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Each makes what it names at path and returns path; the test fails when
// the file system refuses.
std::string MakeFifo(const std::string& path);
std::string MakeFolder(const std::string& path);
// A file of size bytes that holds head at its start and takes on disk only
// what head needs.
std::string MakeSparseFile(const std::string& path, uint64_t size,
                           const std::vector<uint8_t>& head);

}  // namespace tarnwick::test

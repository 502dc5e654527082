// A file named by a path, opened the one way the readers take a workbook
// file: once, without waiting (a FIFO or a device put in the file's place
// cannot block), and checked through the descriptor, not the name, so that
// only a regular file is ever read. Reads go on across interruptions.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwick {

class TRegularFile {
 public:
  // Opens path; Failure() says whether that worked.
  explicit TRegularFile(const std::string& path);
  ~TRegularFile();
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;

  // nullptr when the path names a regular file that is open, else why not:
  // "file cannot be opened", "file cannot be examined", "path names no
  // regular file".
  const char* Failure() const { return failure_; }
  // The size the file system gave when the file was opened.
  uint64_t Size() const { return size_; }
  // Copies up to count bytes from the current position into into and moves
  // past them. Returns the count copied (less only at the end of the
  // file), or -1 on an error. Requires Failure() == nullptr.
  ssize_t Read(uint8_t* into, size_t count);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  const char* failure_ = nullptr;
};

}  // namespace tarnwick

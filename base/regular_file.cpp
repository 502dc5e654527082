/*
 * Opens a path once, records the first step that failed, and reads on from the descriptor's own
 * position until the object dies and closes it.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick {

TRegularFile::TRegularFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
  if (fd_ < 0) {
    failure_ = "file cannot be opened";
    return;
  }
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    failure_ = "file cannot be examined";
  } else if (!S_ISREG(status.st_mode)) {
    failure_ = "path names no regular file";
  } else {
    size_ = static_cast<uint64_t>(status.st_size);
  }
}

TRegularFile::~TRegularFile() {
  // A descriptor that failed a later check is still open here.
  if (fd_ >= 0) ::close(fd_);
}

ssize_t TRegularFile::Read(uint8_t* into, size_t count) {
  size_t done = 0;
  // After a short read the rest is asked for: 10 wanted, 4 got, then 6.
  while (done < count) {
    const ssize_t got = ::read(fd_, into + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace tarnwick

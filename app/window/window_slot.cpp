// Window slots held by flock on slot-<n>.lock files.
#include "app/window/window_slot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tarnwick {

// Tries the lock files in number order and keeps open the descriptor of the first one it can lock.
// The lock lasts as long as that descriptor, so the destructor's close gives the slot up. When no
// lock is won, index_ stays 0 and fd_ stays -1.
TWindowSlot::TWindowSlot(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (int index = 0; index < kSlots; ++index) {
    const std::filesystem::path file = folder / ("slot-" + std::to_string(index) + ".lock");
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor and
    // holding the lock.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      index_ = index;
      fd_ = fd;
      return;
    }
    close(fd);
  }
}

TWindowSlot::~TWindowSlot() {
  if (fd_ >= 0) close(fd_);
}

std::filesystem::path WindowSlotFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && std::filesystem::path(runtime).is_absolute()) {
    return std::filesystem::path(runtime) / "tarnwick";
  }
  return std::filesystem::temp_directory_path() / ("tarnwick-" + std::to_string(getuid()));
}

}  // namespace tarnwick

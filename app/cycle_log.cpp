// Appending to the cycle log and rotating it.
#include "app/cycle_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

namespace tarnwick {
namespace {

// Appends lines to a size-bounded file and shifts the older files up one number when the next line
// would not fit. Append measures the file, lets Rotate move it away if needed, and only then opens
// it by name, so the line lands in the new file. No descriptor stays open between calls. The path
// functions stand apart: DefaultCycleLogPath reads the environment and CycleLogPath decides.
std::filesystem::path Numbered(const std::filesystem::path& file, int number) {
  return std::filesystem::path(file.string() + "." + std::to_string(number));
}

}  // namespace

TCycleLog::TCycleLog(std::filesystem::path file, uintmax_t maxBytes, int keptFiles)
    : file_(std::move(file)), max_bytes_(maxBytes), kept_files_(keptFiles) {}

void TCycleLog::Rotate() {
  std::error_code error;
  std::filesystem::remove(Numbered(file_, kept_files_), error);
  // Goes from the oldest file down so that no rename overwrites a file still to be moved: with 3
  // kept, .3 is removed, .2 becomes .3, then .1 becomes .2. Errors are ignored, since a number may
  // not exist yet.
  for (int number = kept_files_ - 1; number >= 1; --number) {
    std::filesystem::rename(Numbered(file_, number), Numbered(file_, number + 1), error);
  }
  if (kept_files_ >= 1) {
    std::filesystem::rename(file_, Numbered(file_, 1), error);
  } else {
    std::filesystem::remove(file_, error);
  }
}

bool TCycleLog::Append(std::string_view line) {
  std::error_code error;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  const uintmax_t size = std::filesystem::file_size(file_, error);
  // The 1 is the line end: with a bound of 100 and 90 bytes in the file, a line of 9 still fits
  // and one of 10 rotates. A missing or empty file never rotates, so a line longer than the bound
  // is still written whole.
  if (!error && size > 0 && size + line.size() + 1 > max_bytes_) Rotate();

  const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::string text(line);
  text += '\n';
  ssize_t written;
  do {
    // Repeats only when a signal interrupted the call before any byte was written; a short write
    // is not continued and makes Append return false.
    written = write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  close(fd);
  return written == static_cast<ssize_t>(text.size());
}

std::optional<std::filesystem::path> CycleLogPath(const std::optional<std::string>& xdgStateHome,
                                                  const std::optional<std::string>& home) {
  if (xdgStateHome && std::filesystem::path(*xdgStateHome).is_absolute()) {
    return std::filesystem::path(*xdgStateHome) / "tarnwick" / "tarnwick.log";
  }
  if (home && !home->empty()) {
    return std::filesystem::path(*home) / ".local" / "state" / "tarnwick" / "tarnwick.log";
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> DefaultCycleLogPath() {
  const auto env = [](const char* name) -> std::optional<std::string> {
    // An unset variable becomes nullopt and an empty one an empty string; CycleLogPath turns down
    // both.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  return CycleLogPath(env("XDG_STATE_HOME"), env("HOME"));
}

}  // namespace tarnwick

// The cycle log: a text file that gets one line per poll cycle, kept small
// by rotation. When a line would take the file past its size bound, the
// file becomes FILE.1, an older FILE.1 becomes FILE.2 and so on up to
// FILE.<kept>, and the oldest goes; the line then starts a new FILE.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class TCycleLog {
 public:
  static constexpr uintmax_t kDefaultMaxBytes = 256 * 1024;
  static constexpr int kDefaultKeptFiles = 3;

  // Lines go to file; its folder is created when missing.
  explicit TCycleLog(std::filesystem::path file, uintmax_t maxBytes = kDefaultMaxBytes,
                     int keptFiles = kDefaultKeptFiles);

  // Appends line and a line end in one write, rotating first when the file
  // would grow past its bound. Returns whether the line was written; a log
  // that cannot be written costs its lines, nothing else.
  bool Append(std::string_view line);

  const std::filesystem::path& File() const { return file_; }

 private:
  void Rotate();

  std::filesystem::path file_;
  uintmax_t max_bytes_;
  int kept_files_;
};

// Where the window's log lives: xdgStateHome/tarnwick/tarnwick.log when
// that is an absolute path, else home/.local/state/tarnwick/tarnwick.log;
// nullopt without a usable home either.
std::optional<std::filesystem::path> CycleLogPath(const std::optional<std::string>& xdgStateHome,
                                                  const std::optional<std::string>& home);

// CycleLogPath for this process, from XDG_STATE_HOME and HOME.
std::optional<std::filesystem::path> DefaultCycleLogPath();

}  // namespace tarnwick

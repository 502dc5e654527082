// Runs tarnwick-cli as a real process for the command-line tests: with its
// standard output and error captured, under the C locale so that number and
// date texts do not depend on the machine, and either to its end or in the
// background for commands that run until they are stopped.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::test {

struct TCliResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

class TCliProcess {
 public:
  explicit TCliProcess(const std::vector<std::string>& args);
  // Runs program instead, with the environment changed by edits: "NAME"
  // removes a variable, "NAME=VALUE" sets one.
  TCliProcess(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& edits);
  TCliProcess(const TCliProcess&) = delete;
  TCliProcess& operator=(const TCliProcess&) = delete;
  // Kills a process still running.
  ~TCliProcess();

  // Reads standard output until it holds text. False when the output ends
  // first or nothing comes for a long while (a hung process fails the test
  // instead of hanging it).
  bool WaitForOutput(std::string_view text);
  // The same until a whole line (its line end read) holds text.
  bool WaitForLineWith(std::string_view text);
  // Standard output read so far.
  const std::string& Output() const { return result_.out; }
  void Signal(int signal);
  // Reads both outputs to their end and waits for the exit.
  TCliResult Finish();

 private:
  // Reads what is ready on the open outputs; false when nothing came for
  // the guard time or both are closed.
  bool ReadSome();

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  TCliResult result_;
};

// Runs tarnwick-cli with args to its end.
TCliResult RunCli(const std::vector<std::string>& args);
// Runs program with args and the environment edits to its end.
TCliResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& edits);

// A port on 127.0.0.1 that was free a moment ago.
uint16_t FreeLoopbackPort();

// The contents of a file, byte for byte.
std::string ReadFileBytes(const std::string& path);

}  // namespace tarnwick::test

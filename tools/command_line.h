// The command line of tarnwick-cli: each command declares its arguments and
// options, and one small parser checks a command line against them. Usage
// errors are reported on standard error and give exit status 2.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

inline constexpr int kUsageError = 2;
inline constexpr int kUnexpectedFailure = 2;

struct TOptionSpec {
  std::string_view name;      // "--port"
  std::string_view argument;  // "N"; empty for a flag
  std::string_view help;
};

struct TParsedArgs;

struct TCommand {
  std::string_view name;                    // "dump"
  std::vector<std::string_view> arguments;  // "FILE", "HOST"
  std::vector<TOptionSpec> options;
  std::string_view summary;      // one line for the program's help
  std::string_view description;  // the command's help text
  int (*run)(const TParsedArgs& args);
};

// A command line that passed its command's checks.
struct TParsedArgs {
  const TCommand* command = nullptr;
  std::vector<std::string> arguments;          // in the order declared
  std::map<std::string, std::string> options;  // by name; "" for a flag

  bool Has(std::string_view option) const;
  std::optional<std::string> Value(std::string_view option) const;
};

// Runs the program: no command, an unknown command, an unknown option, a
// missing or extra argument or an option without its value print a usage
// message and return kUsageError; "--help" (or "-h") prints the program's
// or the command's help and returns 0; "--version" prints "tarnwick-cli"
// and the version and returns 0; otherwise the command's result. An
// exception out of a command is reported on standard error and returns
// kUnexpectedFailure.
int RunCommandLine(const std::vector<TCommand>& commands, const std::vector<std::string>& argv);

// Reports a usage error found by a command itself (a value out of range)
// and returns kUsageError.
int UsageError(const TCommand& command, std::string_view message);

// A whole number written in decimal digits only, within low..high.
std::optional<int> ParseNumberIn(std::string_view text, int low, int high);

// The value of a numeric option, its fallback when absent; nullopt (after
// reporting the usage error) when the value is not a number in low..high.
std::optional<int> NumberOption(const TParsedArgs& args, std::string_view option, int fallback,
                                int low, int high);

}  // namespace tarnwick::cli

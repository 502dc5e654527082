// Parsing tarnwick-cli's command line against the commands' declarations.
#include "tools/command_line.h"

#include <charconv>
#include <exception>
#include <iostream>

namespace tarnwick::cli {
namespace {

// Turns the words of a command line into a checked TParsedArgs and hands it to the run function of
// the command named first. Usage lines, help texts and checks are all built from the same TCommand
// declarations, so a newly declared option is parsed and listed without further code here. The
// parsed result points into the caller's command list, which must stay alive and unmoved until the
// command returns. Commands read their options back through Has, Value and NumberOption.
constexpr std::string_view kProgram = "tarnwick-cli";

// Arguments stand bare and options in brackets, both in declared order: the board command gives
// "tarnwick-cli board FILE [--raw]".
std::string Synopsis(const TCommand& command) {
  std::string line = std::string(kProgram) + " " + std::string(command.name);
  for (std::string_view argument : command.arguments) line += " " + std::string(argument);
  for (const TOptionSpec& option : command.options) {
    line += " [" + std::string(option.name);
    if (!option.argument.empty()) line += " " + std::string(option.argument);
    line += "]";
  }
  return line;
}

void PrintProgramHelp(std::ostream& out, const std::vector<TCommand>& commands) {
  out << "usage: " << kProgram << " COMMAND [ARGUMENTS] [OPTIONS]\n\n"
      << "Reads Excel workbooks as Tarnwick does, sends them to a display board,\n"
      << "or stands in for the board.\n\nCommands:\n";
  for (const TCommand& command : commands) {
    std::string name(command.name);
    // Pads the name to a column of 8, so "dump" gets four spaces. resize also cuts, so a name
    // needs at most 7 characters to stay whole with a space before its summary.
    name.resize(8, ' ');
    out << "  " << name << command.summary << "\n";
  }
  out << "\nRun '" << kProgram << " COMMAND --help' for a command's arguments and options,\n"
      << "'" << kProgram << " --version' for the version.\n\n"
      << "Exit status: 0 success; 1 a read that stopped part way (dump, board,\n"
      << "stats, send), a failed send (send), or no listening socket or a\n"
      << "malformed message (listen); 2 nothing could be read, a usage error or\n"
      << "an unexpected failure. Each command's help has the details.\n";
}

void PrintCommandHelp(std::ostream& out, const TCommand& command) {
  out << "usage: " << Synopsis(command) << "\n\n" << command.description << "\n";
  if (command.options.empty()) return;
  out << "\nOptions:\n";
  for (const TOptionSpec& option : command.options) {
    std::string head(option.name);
    if (!option.argument.empty()) head += " " + std::string(option.argument);
    // The same padding at 16 columns: "--port N" is 8 characters long and gets 8 spaces.
    head.resize(16, ' ');
    out << "  " << head << option.help << "\n";
  }
}

int ProgramUsageError(const std::vector<TCommand>& commands, std::string_view message) {
  std::cerr << kProgram << ": " << message << "\n"
            << "usage: " << kProgram << " COMMAND [ARGUMENTS] [OPTIONS], COMMAND one of";
  for (const TCommand& command : commands) std::cerr << " " << command.name;
  std::cerr << "\nRun '" << kProgram << " --help' for more.\n";
  return kUsageError;
}

// The name must match in full, as abbreviations are not tried. The pointer refers into
// command.options, and null means the option is not declared.
const TOptionSpec* FindOption(const TCommand& command, std::string_view name) {
  for (const TOptionSpec& option : command.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

bool IsHelp(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

bool TParsedArgs::Has(std::string_view option) const {
  return options.find(std::string(option)) != options.end();
}

// An absent option gives nullopt, while "--port=" gives an empty string, so a caller can tell the
// two apart.
std::optional<std::string> TParsedArgs::Value(std::string_view option) const {
  const auto found = options.find(std::string(option));
  if (found == options.end()) return std::nullopt;
  return found->second;
}

int UsageError(const TCommand& command, std::string_view message) {
  std::cerr << kProgram << " " << command.name << ": " << message << "\n"
            << "usage: " << Synopsis(command) << "\n"
            << "Run '" << kProgram << " " << command.name << " --help' for more.\n";
  return kUsageError;
}

// Nine digits at most keep the value at or below 999999999, which fits a 32-bit int, so the
// from_chars result needs no overflow check. Leading zeros count towards the nine.
std::optional<int> ParseNumberIn(std::string_view text, int low, int high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  // from_chars stops quietly at the first character that is no digit and would read "12x" as 12,
  // so every character is checked before it. This also refuses a sign or a space.
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<int> NumberOption(const TParsedArgs& args, std::string_view option, int fallback,
                                int low, int high) {
  const std::optional<std::string> text = args.Value(option);
  // The fallback is returned as it is, without a check against low and high.
  if (!text) return fallback;
  if (std::optional<int> value = ParseNumberIn(*text, low, high)) return value;
  UsageError(*args.command, std::string(option) + " takes a whole number from " +
                                std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                                *text + "'");
  // The error is already printed at this point, so the caller only has to return kUsageError.
  return std::nullopt;
}

int RunCommandLine(const std::vector<TCommand>& commands, const std::vector<std::string>& argv) {
  if (argv.empty()) return ProgramUsageError(commands, "no command given");
  if (IsHelp(argv[0])) {
    PrintProgramHelp(std::cout, commands);
    return 0;
  }
  if (argv[0] == "--version") {
    std::cout << kProgram << " " << TARNWICK_VERSION << "\n";
    return 0;
  }
  const TCommand* command = nullptr;
  for (const TCommand& candidate : commands) {
    if (candidate.name == argv[0]) command = &candidate;
  }
  if (!command) return ProgramUsageError(commands, "unknown command '" + argv[0] + "'");

  TParsedArgs parsed;
  parsed.command = command;
  bool optionsEnded = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // Help wins over missing arguments, but an error in an earlier word is reported before the
    // loop gets here.
    if (!optionsEnded && IsHelp(arg)) {
      PrintCommandHelp(std::cout, *command);
      return 0;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" and an empty word count as arguments. After "--" so does a word such as "-x.xls",
    // which lets a file name start with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (parsed.arguments.size() == command->arguments.size()) {
        return UsageError(*command, "unexpected argument '" + arg + "'");
      }
      parsed.arguments.push_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    // "--port=23" is cut at index 6 to "--port". Without an equals sign the position is npos and
    // substr keeps the whole word.
    const std::string name = arg.substr(0, equals);
    const TOptionSpec* option = FindOption(*command, name);
    if (!option) return UsageError(*command, "unknown option '" + name + "'");
    if (option->argument.empty()) {
      if (equals != std::string::npos) {
        return UsageError(*command, name + " takes no value");
      }
      parsed.options[name] = "";
    } else if (equals != std::string::npos) {
      // Only the first equals sign separates, so later ones stay in the value. An option given
      // twice keeps its last value.
      parsed.options[name] = arg.substr(equals + 1);
    } else if (i + 1 < argv.size()) {
      // Takes the next word whatever it looks like, even "--help" or "--", and the increment keeps
      // the loop from reading it again.
      parsed.options[name] = argv[++i];
    } else {
      return UsageError(*command, name + " needs a value " + std::string(option->argument));
    }
  }
  // The number of arguments given is also the index of the first missing one, which the message
  // names. Past this check a command may index its declared arguments without testing the size.
  if (parsed.arguments.size() < command->arguments.size()) {
    return UsageError(*command,
                      "missing " + std::string(command->arguments[parsed.arguments.size()]));
  }
  // Both handlers fall through to the return below, so an exception ends in an exit status and not
  // in a terminated program.
  try {
    return command->run(parsed);
  } catch (const std::exception& error) {
    std::cerr << kProgram << " " << command->name << ": unexpected failure: " << error.what()
              << "\n";
  } catch (...) {
    std::cerr << kProgram << " " << command->name << ": unexpected failure\n";
  }
  return kUnexpectedFailure;
}

}  // namespace tarnwick::cli

// Starting tarnwick-cli with pipes on its outputs.
#include "cli/cli_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

// Starts a child process with its two outputs on pipes and gathers what it writes in result_. The
// constructor forks, ReadSome does the reading, and the wait methods and Finish loop over it, so
// output read during one wait is still there for the next. A descriptor of -1 means that output is
// closed, and a pid_ of -1 that there is no child left to signal or reap. Finish reads before it
// reaps, because a child blocked on a full pipe would not exit.
extern char** environ;

namespace tarnwick::test {
namespace {

// Silence after which a process counts as hung.
constexpr int kGuardMs = 60000;

}  // namespace

TCliProcess::TCliProcess(const std::vector<std::string>& args)
    : TCliProcess(TARNWICK_CLI, args, {}) {}

TCliProcess::TCliProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& edits) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // These pointers lead into the strings of argv, so argv must not change before execve.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  // The environment as it is, with the C locale for every category and the
  // edits made.
  std::vector<std::string> settings = {"LC_ALL=C"};
  std::vector<std::string> removed = {"LC_ALL"};
  // "X=1" drops an inherited X and adds the new entry; "X" alone has no '=', so substr takes it
  // whole and it is dropped without a successor.
  for (const std::string& edit : edits) {
    removed.push_back(edit.substr(0, edit.find('=')));
    if (edit.find('=') != std::string::npos) settings.push_back(edit);
  }
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view name(*entry, std::strcspn(*entry, "="));
    bool keep = true;
    for (const std::string& gone : removed) keep = keep && name != gone;
    if (keep) environment.push_back(*entry);
  }
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execve(pointers[0], pointers.data(), environment.data());
    // _exit leaves the stdio buffers copied from the parent unflushed; 127 is what shells report
    // for a command not found.
    _exit(127);
  }
  // While the parent held a write end, read would not report the end of the output.
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

TCliProcess::~TCliProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

bool TCliProcess::ReadSome() {
  pollfd entries[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (out_ < 0 && err_ < 0) return false;
  const int ready = poll(entries, 2, kGuardMs);
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  int* fds[2] = {&out_, &err_};
  std::string* targets[2] = {&result_.out, &result_.err};
  for (int i = 0; i < 2; ++i) {
    // poll skips a negative descriptor. A closed pipe may show POLLHUP alone, and the read that
    // then returns 0 is what closes our end.
    if (*fds[i] < 0 || !(entries[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    const ssize_t count = read(*fds[i], buffer, sizeof buffer);
    if (count > 0) {
      targets[i]->append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      close(*fds[i]);
      *fds[i] = -1;
    }
  }
  return true;
}

bool TCliProcess::WaitForOutput(std::string_view text) {
  while (result_.out.find(text) == std::string::npos) {
    if (out_ < 0 || !ReadSome()) return false;
  }
  return true;
}

bool TCliProcess::WaitForLineWith(std::string_view text) {
  for (;;) {
    const size_t found = result_.out.find(text);
    if (found != std::string::npos && result_.out.find('\n', found) != std::string::npos) {
      return true;
    }
    if (out_ < 0 || !ReadSome()) return false;
  }
}

void TCliProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

TCliResult TCliProcess::Finish() {
  while (ReadSome()) {
  }
  if (pid_ > 0) {
    // Without the kill, waitpid would block on a hung child; a child ended by it gets status 128 +
    // 9 = 137.
    if (out_ >= 0 || err_ >= 0) kill(pid_, SIGKILL);  // hung: the guard ran out
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result_;
}

TCliResult RunCli(const std::vector<std::string>& args) {
  return TCliProcess(args).Finish();
}

TCliResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& edits) {
  return TCliProcess(program, args, edits).Finish();
}

// Binding to port 0 lets the system choose, and getsockname tells which. The port is released
// again, so another process can take it before the caller does; 0 means failure.
uint16_t FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tarnwick::test

// Runs a program of the build as a child process, for the host tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

struct process_result {
  int exit_code = -1;
  std::string out;       // standard output
  std::string err;       // standard error
  std::string terminal;  // what reached the pseudo-terminal, with_terminal only
};

namespace process_detail {

inline std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Reads every fd in fds to its end (or, for a terminal, until it hangs up).
inline void drain(std::vector<std::pair<int, std::string*>> fds) {
  while (!fds.empty()) {
    std::vector<pollfd> polls;
    for (const auto& f : fds) polls.push_back(pollfd{f.first, POLLIN, 0});
    if (poll(polls.data(), polls.size(), 10000) <= 0) return;
    for (size_t i = polls.size(); i-- > 0;) {
      if (polls[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].first, buffer, sizeof buffer);
      if (n > 0) {
        fds[i].second->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].first);
        fds.erase(fds.begin() + static_cast<long>(i));
      }
    }
  }
}

inline int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace process_detail

// Runs argv with the environment env, standard output and error captured.
// Without with_terminal the child has no controlling terminal; with it, a
// pseudo-terminal is its controlling terminal and its standard input. In
// the child, before_exec runs right before the program starts (a umask, a
// change of user).
inline process_result run_process(std::vector<std::string> argv, std::vector<std::string> env,
                                  bool with_terminal = false,
                                  const std::function<void()>& before_exec = nullptr) {
  using namespace process_detail;
  process_result result;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  int terminal = -1;
  const pid_t pid = with_terminal ? forkpty(&terminal, nullptr, nullptr, nullptr) : fork();
  if (pid == 0) {
    if (!with_terminal) setsid();  // no controlling terminal
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    std::vector<char*> a = pointers(argv);
    std::vector<char*> e = pointers(env);
    if (before_exec) before_exec();
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::vector<std::pair<int, std::string*>> fds = {{out[0], &result.out}, {err[0], &result.err}};
  if (terminal >= 0) fds.push_back({terminal, &result.terminal});
  drain(fds);
  result.exit_code = wait_for(pid);
  return result;
}

// The terminal's bytes as rows of text: the index control (ESC D) and LF
// move down a row, CR is dropped.
inline std::vector<std::string> terminal_rows(const std::string& bytes) {
  std::vector<std::string> rows(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\033' && i + 1 < bytes.size() && bytes[i + 1] == 'D') {
      rows.emplace_back();
      ++i;
    } else if (bytes[i] == '\n') {
      rows.emplace_back();
    } else if (bytes[i] != '\r') {
      rows.back().push_back(bytes[i]);
    }
  }
  return rows;
}

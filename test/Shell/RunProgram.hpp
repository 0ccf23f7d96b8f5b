#pragma once

#include "support/TempDir.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

/** A started zeplor child process. */
struct ChildProcess {
  pid_t pid = -1;
  std::string out_path, err_path;

  ChildProcess() = default;
  ChildProcess(const ChildProcess &) = delete;

  ~ChildProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  /** The exit code; -signal when killed; -1000 on time-out. */
  int Wait(int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
      int status;
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      }
      usleep(20000);
    }
    return -1000;
  }
};

inline std::string
ReadWholeFile(const std::string &path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

/**
 * Starts the program with @p args; stdout and stderr go to files in
 * @p dir; @p env entries ("NAME=value") are added to the environment.
 */
inline void
StartProgram(ChildProcess &child, const std::string &dir,
             const std::vector<std::string> &args,
             const std::vector<std::string> &env = {})
{
  child.out_path = dir + "/stdout.txt";
  child.err_path = dir + "/stderr.txt";
  child.pid = fork();
  if (child.pid == 0) {
    const int out = open(child.out_path.c_str(), O_WRONLY|O_CREAT|O_TRUNC, 0644);
    const int err = open(child.err_path.c_str(), O_WRONLY|O_CREAT|O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto &e : env)
      putenv(const_cast<char *>(e.c_str()));
    /* the test runner may have signals blocked; the program blocks
       them itself */
    sigset_t set;
    sigemptyset(&set);
    sigprocmask(SIG_SETMASK, &set, nullptr);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(ZEPLOR_PROGRAM));
    for (const auto &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZEPLOR_PROGRAM, argv.data());
    _exit(127);
  }
}

/** A temporary folder, removed at the end; its path as text for the
    program's environment. */
struct TempDir {
  const TestUtil::TempDir dir{"shell"};
  const std::string path = dir.string();
};

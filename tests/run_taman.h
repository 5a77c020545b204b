#pragma once
// Runs the `taman` program the tests were built with and reads what it prints.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace taman::test {

// A path in single quotes, for a shell command line.
inline std::string shell_word(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

struct Output {
  int status = -1;  // the exit status; -1 when it could not be started or did not exit
  std::string out;  // standard output and standard error together
};

// `taman ARGS` (shell words, quoted by the caller), with `env` ("NAME=value ...")
// set for it; killed after `kill_after` seconds unless 0, so that a hang fails
// the test instead of stalling the suite.
inline Output run_taman(const std::string& args, const std::string& env = "", int kill_after = 0) {
  std::string cmd = (env.empty() ? "" : "env " + env + " ") +
                    (kill_after ? "timeout -s KILL " + std::to_string(kill_after) + " " : "") + shell_word(TAMAN_BINARY) +
                    " " + args + " 2>&1";
  Output r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace taman::test

#include "link.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>

extern char** environ;

namespace taman {

std::string link_refusal(std::string_view url) {
  if (url.empty()) return "empty address";
  unsigned char first = static_cast<unsigned char>(url[0]);
  if (first == '-') return "leading '-'";
  if (std::isspace(first)) return "leading whitespace";
  for (char ch : url) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return "control character";
  }
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return "no scheme";
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "mailto") return {};
  if (scheme == "http" || scheme == "https") {
    if (url.substr(colon + 1, 2) != "//") return "malformed web address";
    return {};
  }
  return "scheme \"" + printable(scheme) + "\" is not allowed";
}

std::string printable(std::string_view s) {
  std::string out;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else {
      out += ch;
    }
  }
  return out;
}

bool spawn_opener(const std::string& url, const std::string& opener) {
  pid_t pid;
  std::string prog = opener;
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The opener returns quickly; reap it so it leaves no zombie.
  int status = 0;
  waitpid(pid, &status, 0);
  return true;
}

}  // namespace taman

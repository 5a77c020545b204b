#include "link.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <vector>

extern char** environ;

namespace taman {

std::string link_refusal(std::string_view url) {
  if (url.empty()) return "empty address";
  unsigned char first = static_cast<unsigned char>(url[0]);
  if (first == '-') return "leading '-'";
  if (std::isspace(first)) return "leading whitespace";
  for (size_t i = 0; i < url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c < 0x20 || c == 0x7f) return "control character";
    // C1 controls (U+0080..U+009F, among them NEL) in UTF-8.
    if (c == 0xc2 && i + 1 < url.size() && static_cast<unsigned char>(url[i + 1]) <= 0x9f &&
        static_cast<unsigned char>(url[i + 1]) >= 0x80)
      return "control character";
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

bool spawn_opener(const std::string& url, const std::string& opener, int* pid_out) {
  // Openers started earlier are reaped without waiting; an opener that runs
  // the browser in the foreground must not stall the frame loop.
  static std::vector<pid_t> running;
  std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  pid_t pid;
  std::string prog = opener;
  std::string arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  if (pid_out) *pid_out = pid;
  else running.push_back(pid);
  return true;
}

}  // namespace taman

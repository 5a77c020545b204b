#include "link.h"

#include "escape.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <vector>

extern char** environ;

namespace taman {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Whether a mailto address asks for an attachment: a header named "attach" or
// "attachment" in any letter case, also percent-encoded. Mail programs have
// attached local files named by such a header.
bool mail_attaches(std::string_view rest) {
  size_t q = rest.find('?');
  if (q == std::string_view::npos) return false;
  std::string_view headers = rest.substr(q + 1);
  size_t i = 0;
  while (i <= headers.size()) {
    size_t amp = headers.find_first_of("&;", i);
    if (amp == std::string_view::npos) amp = headers.size();
    std::string_view h = headers.substr(i, amp - i);
    std::string name;
    for (size_t k = 0; k < h.size() && h[k] != '='; ++k) {
      char c = h[k];
      if (c == '%' && k + 2 < h.size() && hex_value(h[k + 1]) >= 0 && hex_value(h[k + 2]) >= 0) {
        c = char(hex_value(h[k + 1]) * 16 + hex_value(h[k + 2]));
        k += 2;
      }
      name += char(std::tolower(static_cast<unsigned char>(c)));
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '+')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '+')) name.erase(0, 1);
    if (name == "attach" || name == "attachment") return true;
    i = amp + 1;
  }
  return false;
}

}  // namespace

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
  if (scheme == "mailto") {
    if (mail_attaches(url.substr(colon + 1))) return "a mail attachment";
    return {};
  }
  if (scheme == "http" || scheme == "https") {
    if (url.substr(colon + 1, 2) != "//") return "malformed web address";
    return {};
  }
  return "scheme \"" + printable(scheme) + "\" is not allowed";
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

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

// Gives -1 for anything but a hex digit, so mail_attaches can test a character before using its
// value. 'F' is lowered to 'f' and gives 5 + 10 = 15.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// One pass of percent-decoding; false when nothing was decoded.
bool percent_decode(std::string& s) {
  std::string out;
  out.reserve(s.size());
  bool any = false;
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '%' && k + 2 < s.size() && hex_value(s[k + 1]) >= 0 && hex_value(s[k + 2]) >= 0) {
      out += char(hex_value(s[k + 1]) * 16 + hex_value(s[k + 2]));
      k += 2;
      any = true;
    } else {
      out += s[k];
    }
  }
  s.swap(out);
  return any;
}

// Why a mailto address is refused, or "": one asking for an attachment (a
// header named "attach" or "attachment" in any letter case), which mail
// programs have filled from local files. The address is decoded first, as
// often as it is encoded ("%2561ttach" is "attach"); then every '?', '&' and
// ';' separates headers, and blanks, '+' and control characters around a
// name do not count ("%09attach", "attach%00"). A second raw '?' is no
// address a mail program reads the same way as this check: refused.
std::string mail_refusal(std::string_view rest) {
  const size_t q = rest.find('?');
  if (q == std::string_view::npos) return {};
  if (rest.find('?', q + 1) != std::string_view::npos) return "a mail address with a second '?'";
  std::string headers(rest.substr(q + 1));
  constexpr int kMaxDecodings = 8;
  int passes = 0;
  while (percent_decode(headers))
    if (++passes > kMaxDecodings) return "a mail address encoded more than " + std::to_string(kMaxDecodings) + " times";
  auto blank = [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '+'; };
  for (size_t i = 0; i <= headers.size();) {
    size_t end = headers.find_first_of("?&;", i);
    if (end == std::string::npos) end = headers.size();
    std::string_view h = std::string_view(headers).substr(i, end - i);
    h = h.substr(0, std::min(h.size(), h.find('=')));
    while (!h.empty() && blank(static_cast<unsigned char>(h.front()))) h.remove_prefix(1);
    while (!h.empty() && blank(static_cast<unsigned char>(h.back()))) h.remove_suffix(1);
    std::string name;
    for (char c : h) name += char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "attach" || name == "attachment") return "a mail attachment";
    i = end + 1;
  }
  return {};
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
    return mail_refusal(url.substr(colon + 1));
  }
  if (scheme == "http" || scheme == "https") {
    if (url.substr(colon + 1, 2) != "//") return "malformed web address";
    return {};
  }
  return "scheme " + quoted_value(scheme) + " is not allowed";
}


bool spawn_opener(const std::string& url, const std::string& opener, int* pid_out) {
  // Openers started earlier are reaped without waiting; an opener that runs
  // the browser in the foreground must not stall the frame loop.
  static std::vector<pid_t> running;
  // waitpid gives 0 only while the child still runs. A finished child is reaped and dropped; an
  // error drops the entry too, so it is not asked about forever.
  std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  pid_t pid;
  // argv needs writable char pointers, which const strings do not give, hence the local copies.
  std::string prog = opener;
  std::string arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // A pid handed to the caller stays off the list, otherwise a later call here could reap it first
  // and take its exit status.
  if (pid_out) *pid_out = pid;
  else running.push_back(pid);
  return true;
}

}  // namespace taman

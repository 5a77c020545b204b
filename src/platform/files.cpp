#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace taman {

namespace {

std::string limit_text(size_t bytes) {
  return bytes % (size_t(1) << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

// The path with every link resolved, or empty.
std::string resolved(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> r(realpath(path.c_str(), nullptr), &std::free);
  return r ? std::string(r.get()) : std::string();
}

}  // namespace

bool read_regular_file(const std::string& path, size_t max_bytes, const char* what, std::string& out,
                       std::string& problem) {
  const std::string the = std::string("the ") + what;
  // Looked at before it is opened: opening a device can act on it.
  struct stat pre {};
  if (::stat(path.c_str(), &pre) == 0 && !S_ISREG(pre.st_mode)) {
    problem = the + " is not a regular file";
    return false;
  }
  // Non-blocking, so that a FIFO put in its place meanwhile opens at once; it
  // is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    problem = errno == ENOENT ? the + " does not exist" : "cannot read " + the;
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    problem = "cannot read " + the;
  } else if (!S_ISREG(st.st_mode)) {
    ok = false;
    problem = the + " is not a regular file";
  } else if (size_t(st.st_size) > max_bytes) {
    ok = false;
    problem = the + " is larger than " + limit_text(max_bytes);
  }
  if (ok) {
    out.clear();
    out.resize(size_t(st.st_size));
    size_t got = 0;
    // A file that grows while it is read is still read only up to the limit.
    for (;;) {
      if (got == out.size()) {
        if (out.size() > max_bytes) break;
        out.resize(std::min(max_bytes + 1, out.size() + 65536));
      }
      ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        problem = "cannot read " + the;
        break;
      }
      if (n == 0) break;
      got += size_t(n);
    }
    out.resize(std::min(got, out.size()));
    if (ok && got > max_bytes) {
      ok = false;
      problem = the + " is larger than " + limit_text(max_bytes);
    }
    if (!ok) out.clear();
  }
  ::close(fd);
  return ok;
}

bool read_app_file(const std::string& dir, const std::string& rel, size_t max_bytes, const char* what,
                   std::string& out, std::string& problem) {
  const std::string the = std::string("the ") + what;
  const std::string base = resolved(dir);
  const std::string file = resolved((std::filesystem::path(dir) / rel).string());
  if (base.empty() || file.empty()) {
    struct stat st {};
    const bool missing = !base.empty() && ::stat((std::filesystem::path(dir) / rel).c_str(), &st) != 0 && errno == ENOENT;
    problem = missing ? the + " does not exist" : "cannot read " + the;
    return false;
  }
  const bool inside = file.size() > base.size() && file.compare(0, base.size(), base) == 0 &&
                      (base == "/" || file[base.size()] == '/');
  if (!inside) {
    problem = the + " lies outside the app folder";
    return false;
  }
  return read_regular_file(file, max_bytes, what, out, problem);
}

}  // namespace taman

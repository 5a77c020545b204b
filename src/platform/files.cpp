/*
 * Opens regular files under a size limit and reads them by offset or whole. Both ways of opening
 * end in open_checked, which fills the descriptor and size of an OpenFile; the app variant
 * resolves links beforehand and looks at the path behind the descriptor afterwards. The whole-file
 * readers open into a local OpenFile and pass it to read_whole, so the descriptor closes when they
 * return. Failures come back as false with a phrase in `problem`.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace taman {

namespace {

// Takes the largest unit that divides the count exactly: 4 << 30 gives "4 GB", 16 << 20 gives "16
// MB", 1000 gives "1000 bytes".
std::string limit_text(uint64_t bytes) {
  if (bytes % (uint64_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GB";
  return bytes % (uint64_t(1) << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

// The path with every link resolved, or empty.
std::string resolved(const std::string& path) {
  // realpath allocates its result with malloc when given a null buffer, hence the free deleter.
  std::unique_ptr<char, decltype(&std::free)> r(realpath(path.c_str(), nullptr), &std::free);
  return r ? std::string(r.get()) : std::string();
}

// Compares text, so both paths must be resolved already. The slash after the prefix keeps
// "/apps/one2/x" out of "/apps/one"; "/" ends in its own slash and is exempt. The folder itself
// does not count as inside.
bool inside(const std::string& base, const std::string& file) {
  return file.size() > base.size() && file.compare(0, base.size(), base) == 0 &&
         (base == "/" || file[base.size()] == '/');
}

// Opens `path` (links not followed when `no_links`) and checks what was opened.
bool open_checked(const std::string& path, bool no_links, uint64_t max_bytes, const std::string& the, int& fd_out,
                  uint64_t& size_out, std::string& problem) {
  // Looked at before it is opened: opening a device can act on it.
  struct stat pre {};
  // A failed stat is not reported here: the open below fails too and its errno picks the message.
  if (::stat(path.c_str(), &pre) == 0 && !S_ISREG(pre.st_mode)) {
    problem = the + " is not a regular file";
    return false;
  }
  // Non-blocking, so that a FIFO put in its place meanwhile opens at once; it
  // is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (no_links ? O_NOFOLLOW : 0));
  if (fd < 0) {
    problem = errno == ELOOP    ? the + " lies outside the app folder"
              : errno == ENOENT ? the + " does not exist"
                                : "cannot read " + the;
    return false;
  }
  struct stat st {};
  // Asks the descriptor rather than the path, so type and size belong to the file that will be
  // read even if the path changed since the first look.
  if (::fstat(fd, &st) != 0) {
    problem = "cannot read " + the;
  } else if (!S_ISREG(st.st_mode)) {
    problem = the + " is not a regular file";
  } else if (uint64_t(st.st_size) > max_bytes) {
    problem = the + " is larger than " + limit_text(max_bytes);
  } else {
    // Ownership passes to the caller only here; the failing branches above fall through to the
    // close and leave fd_out untouched.
    fd_out = fd;
    size_out = uint64_t(st.st_size);
    return true;
  }
  ::close(fd);
  return false;
}

bool read_whole(const OpenFile& f, size_t max_bytes, const std::string& the, std::string& out, std::string& problem) {
  out.clear();
  out.resize(size_t(f.size()));
  size_t got = 0;
  // One read may return fewer bytes than asked for, so this goes on from `got` until the buffer is
  // full or the file ends.
  while (got < out.size()) {
    long n = f.read_at(got, out.data() + got, out.size() - got);
    if (n < 0) {
      out.clear();
      problem = "cannot read " + the;
      return false;
    }
    if (n == 0) break;  // shrank while read
    got += size_t(n);
  }
  out.resize(std::min(got, max_bytes));
  return true;
}

}  // namespace

OpenFile& OpenFile::operator=(OpenFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    size_ = o.size_;
    // Leaves the source closed, so its destructor does not close the descriptor now held here.
    o.fd_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

long OpenFile::read_at(uint64_t at, void* buf, size_t n) const {
  if (fd_ < 0) return -1;
  if (at >= size_) return 0;
  // With size 100, offset 90 and n 50 this reads 10 bytes; the check above keeps the subtraction
  // from wrapping.
  n = size_t(std::min<uint64_t>(n, size_ - at));
  for (;;) {
    ssize_t r = ::pread(fd_, buf, n, off_t(at));
    if (r < 0 && errno == EINTR) continue;
    return long(r);
  }
}

bool open_regular_file(const std::string& path, uint64_t max_bytes, const char* what, OpenFile& out,
                       std::string& problem) {
  out = OpenFile();
  return open_checked(path, false, max_bytes, std::string("the ") + what, out.fd_, out.size_, problem);
}

bool open_app_file(const std::string& dir, const std::string& rel, uint64_t max_bytes, const char* what,
                   OpenFile& out, std::string& problem) {
  out = OpenFile();
  const std::string the = std::string("the ") + what;
  const std::string base = resolved(dir);
  const std::string file = resolved((std::filesystem::path(dir) / rel).string());
  if (base.empty() || file.empty()) {
    struct stat st {};
    // errno is meaningful only because the failed stat is evaluated just before it.
    const bool missing = !base.empty() && ::stat((std::filesystem::path(dir) / rel).c_str(), &st) != 0 && errno == ENOENT;
    problem = missing ? the + " does not exist" : "cannot read " + the;
    return false;
  }
  if (!inside(base, file)) {
    problem = the + " lies outside the app folder";
    return false;
  }
  // The resolved path has no links left; one swapped in for its last part is
  // refused by O_NOFOLLOW, one for a folder on the way by the look at what
  // the descriptor holds.
  if (!open_checked(file, true, max_bytes, the, out.fd_, out.size_, problem)) return false;
  const std::string held = resolved("/proc/self/fd/" + std::to_string(out.fd_));
  if (!held.empty() && !inside(base, held)) {
    // Closes the descriptor, so a refusal never leaves the caller with an open file.
    out = OpenFile();
    problem = the + " lies outside the app folder";
    return false;
  }
  return true;
}

bool read_regular_file(const std::string& path, size_t max_bytes, const char* what, std::string& out,
                       std::string& problem) {
  OpenFile f;
  return open_regular_file(path, max_bytes, what, f, problem) &&
         read_whole(f, max_bytes, std::string("the ") + what, out, problem);
}

bool read_app_file(const std::string& dir, const std::string& rel, size_t max_bytes, const char* what,
                   std::string& out, std::string& problem) {
  OpenFile f;
  return open_app_file(dir, rel, max_bytes, what, f, problem) &&
         read_whole(f, max_bytes, std::string("the ") + what, out, problem);
}

}  // namespace taman

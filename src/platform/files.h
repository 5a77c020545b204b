#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Opening content files: the one door every file of an app goes through.
// Only regular files, with a bound on their size; an app's files only from
// inside its folder once every link is resolved, and the descriptor that is
// held is checked again after opening, so a link swapped in meanwhile cannot
// lead it out. A FIFO, a device, a directory or a link out of the folder is
// refused, never read, so no read hangs, grows without end or leaves the
// app folder.
#include <cstddef>
#include <cstdint>
#include <string>

namespace taman {

// 64-bit, so that they hold on the 32-bit web build too.
constexpr uint64_t kMaxSceneFileBytes = uint64_t(16) << 20;   // a scene file, app.json, a play script
constexpr uint64_t kMaxMediaFileBytes = uint64_t(256) << 20;  // a picture or a sound
constexpr uint64_t kMaxVideoFileBytes = uint64_t(4) << 30;  // a video, streamed rather than read whole

// A regular file open for reading; closed when destroyed. Reads never go
// past the size it had when opened, so a file that grows is read no further.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(OpenFile&& o) noexcept : fd_(o.fd_), size_(o.size_) { o.fd_ = -1; }
  OpenFile& operator=(OpenFile&& o) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  bool is_open() const { return fd_ >= 0; }
  uint64_t size() const { return size_; }
  // Up to `n` bytes from offset `at` into `buf`: the count read (0 at the
  // end), or -1 on an error. Any number of readers may share one OpenFile.
  long read_at(uint64_t at, void* buf, size_t n) const;

 private:
  friend bool open_regular_file(const std::string&, uint64_t, const char*, OpenFile&, std::string&);
  friend bool open_app_file(const std::string&, const std::string&, uint64_t, const char*, OpenFile&, std::string&);
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Opens the regular file at `path` of at most `max_bytes`. False with
// `problem`, a phrase about "the WHAT": "the scene file does not exist",
// "cannot read the scene file", "the scene file is not a regular file", "the
// scene file is larger than ...".
bool open_regular_file(const std::string& path, uint64_t max_bytes, const char* what, OpenFile& out,
                       std::string& problem);

// The same for `rel`, a path inside the folder `dir`: the file it resolves to
// (through any links) must lie inside `dir` as resolved, or it is refused
// with "the WHAT lies outside the app folder".
bool open_app_file(const std::string& dir, const std::string& rel, uint64_t max_bytes, const char* what,
                   OpenFile& out, std::string& problem);

// open_regular_file / open_app_file, then the whole file into `out`.
bool read_regular_file(const std::string& path, size_t max_bytes, const char* what, std::string& out,
                       std::string& problem);
bool read_app_file(const std::string& dir, const std::string& rel, size_t max_bytes, const char* what,
                   std::string& out, std::string& problem);

}  // namespace taman

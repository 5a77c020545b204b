#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Reading content files: only regular files, read with a bound on their size;
// an app's files only from inside its folder once every link is resolved.
// A FIFO, a device or a link out of the folder is refused, never opened for
// reading, so no read hangs, grows without end or leaves the app folder.
#include <cstddef>
#include <string>

namespace taman {

constexpr size_t kMaxSceneFileBytes = size_t(16) << 20;   // a scene file, app.json, a play script
constexpr size_t kMaxMediaFileBytes = size_t(256) << 20;  // a picture or a sound

// Reads the regular file at `path` of at most `max_bytes` into `out`. False
// with `problem`, a phrase about "the WHAT": "cannot read the scene file",
// "the scene file is not a regular file", "the scene file is larger than ...".
bool read_regular_file(const std::string& path, size_t max_bytes, const char* what, std::string& out,
                       std::string& problem);

// The same for `rel`, a path inside the folder `dir`: the file it resolves to
// (through any links) must lie inside `dir` as resolved, or it is refused
// with "the WHAT lies outside the app folder".
bool read_app_file(const std::string& dir, const std::string& rel, size_t max_bytes, const char* what,
                   std::string& out, std::string& problem);

}  // namespace taman

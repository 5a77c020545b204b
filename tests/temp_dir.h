#pragma once
// A fresh folder of a test's own under /tmp, removed with everything in it
// when the test is done. Test runs of several build trees may share /tmp, so
// each folder has a unique name.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace taman::test {

struct TempDir {
  std::filesystem::path path;
  // `prefix` names the folder (e.g. "taman-store"), for finding one left behind.
  explicit TempDir(const std::string& prefix = "taman-test") {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    if (const char* made = mkdtemp(tmpl.data())) path = made;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // A file's path in the folder.
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

}  // namespace taman::test

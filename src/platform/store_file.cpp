#include "store_file.h"

#include <cstdlib>
#include <filesystem>

namespace taman {

// Placeholder until the SQLite store lands: no file store yet.
std::unique_ptr<StoreBackend> open_store_file(const std::string& path, std::function<void(const std::string&)> log) {
  if (log) log("store: file stores are not available yet; \"" + path + "\" is not used");
  return nullptr;
}

std::string default_store_path(const std::string& app_id, const std::string& file) {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".local" / "share";
  else base = ".";
  return (base / "taman" / app_id / file).string();
}

}  // namespace taman

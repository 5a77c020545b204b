#include <iostream>
#include <string>

#include "commands.h"
#include "platform/settings_keys.h"

namespace taman {

namespace {
std::string pad(const std::string& s, size_t width) { return s.size() < width ? s + std::string(width - s.size(), ' ') : s + " "; }
}  // namespace

// One block per key: the key, its type and meaning, then who writes and reads it.
int cmd_keys() {
  auto all = settings_keys();
  size_t w = 3;
  for (const SettingsKey& k : all) w = std::max(w, std::string(k.name).size());
  w += 2;
  std::cout << "Settings keys used under fixed names (" << all.size() << "); a key is always read with its type.\n";
  std::cout << pad("KEY", w) << pad("TYPE", 8) << "MEANING\n";
  for (const SettingsKey& k : all) {
    std::cout << pad(k.name, w) << pad(store_type_name(k.type), 8) << k.meaning << "\n";
    std::cout << std::string(w + 8, ' ') << "written by: " << k.written_by << "\n";
    std::cout << std::string(w + 8, ' ') << "read by:    " << k.read_by << "\n";
  }
  return 0;
}

}  // namespace taman

#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// The settings store's file: SQLite in WAL mode with synchronous=FULL, bound
// parameters only. A file that is not a readable store is moved aside.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "store.h"

namespace taman {

// Opens (or creates) the store file. `log` receives one line when a bad file
// was moved aside. Returns null (and logs) only if no store can be opened.
std::unique_ptr<StoreBackend> open_store_file(const std::string& path, std::function<void(const std::string&)> log);

// Reads a store file without changing it. False, with the reason, if it
// cannot be read as a settings store.
bool read_store_file(const std::string& path, std::map<std::string, StoreValue>& out, std::string& why);

// $XDG_DATA_HOME (if absolute, else ~/.local/share) / taman / <app id> / <file>.
std::string default_store_path(const std::string& app_id, const std::string& file);

}  // namespace taman

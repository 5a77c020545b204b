#pragma once
// What the app did that a person would see or hear: scenes loaded, sounds
// started, links opened, ad calls, settings written, debug-log lines, quits.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace taman {

struct TraceEntry {
  uint64_t frame;
  double time;
  std::string kind;  // "scene", "sound", "link", "ad", "store", "log", "quit", ...
  std::string text;
};

class Trace {
 public:
  void add(uint64_t frame, double time, std::string kind, std::string text);
  const std::vector<TraceEntry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }
  // Called for each new entry (the player prints as it goes).
  std::function<void(const TraceEntry&)> on_entry;
  bool has(const std::string& kind, const std::string& text) const;
  size_t count(const std::string& kind) const;

 private:
  std::vector<TraceEntry> entries_;
};

std::string format_entry(const TraceEntry& e);

}  // namespace taman

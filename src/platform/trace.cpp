/*
 * Keeps timed entries in the order they were added, hands each one to an optional callback, and
 * lets callers search, count and format them.
 */
#include "trace.h"

#include <cstdio>

#include "escape.h"

namespace taman {

void Trace::add(uint64_t frame, double time, std::string kind, std::string text) {
  entries_.push_back({frame, time, std::move(kind), std::move(text)});
  // Called after the push with a reference into entries_, which is valid only until the vector
  // grows or is cleared.
  if (on_entry) on_entry(entries_.back());
}

bool Trace::has(const std::string& kind, const std::string& text) const {
  for (const auto& e : entries_)
    if (e.kind == kind && e.text == text) return true;
  return false;
}

size_t Trace::count(const std::string& kind) const {
  size_t n = 0;
  for (const auto& e : entries_) n += e.kind == kind;
  return n;
}

std::string format_entry(const TraceEntry& e) {
  char head[64];
  std::snprintf(head, sizeof head, "[%6llu %8.3fs] ", static_cast<unsigned long long>(e.frame), e.time);
  // Whatever a line holds, it reaches the terminal as one line without controls.
  return head + one_line(e.kind) + (e.text.empty() ? "" : " " + one_line(e.text));
}

}  // namespace taman

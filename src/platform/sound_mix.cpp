/*
 * Keeps one byte queue per open stream: push appends at the back and take removes from the front,
 * so bytes leave in the order they came. An id that is not open is ignored, or reads as 0 queued
 * bytes.
 */
#include "sound_mix.h"

#include <algorithm>
#include <vector>

namespace taman {

uint32_t SoundMix::open() {
  std::lock_guard lock(m_);
  const uint32_t id = next_++;
  // Indexing alone creates the empty queue; push drops bytes for an id without one.
  streams_[id];
  return id;
}

void SoundMix::close(uint32_t stream) {
  std::lock_guard lock(m_);
  streams_.erase(stream);
}

bool SoundMix::has(uint32_t stream) const {
  std::lock_guard lock(m_);
  return streams_.count(stream) > 0;
}

void SoundMix::push(uint32_t stream, const uint8_t* bytes, size_t count) {
  std::lock_guard lock(m_);
  auto it = streams_.find(stream);
  if (it != streams_.end()) it->second.insert(it->second.end(), bytes, bytes + count);
}

size_t SoundMix::queued(uint32_t stream) const {
  std::lock_guard lock(m_);
  auto it = streams_.find(stream);
  return it == streams_.end() ? 0 : it->second.size();
}

void SoundMix::clear(uint32_t stream) {
  std::lock_guard lock(m_);
  auto it = streams_.find(stream);
  if (it != streams_.end()) it->second.clear();
}

void SoundMix::take(size_t len, const std::function<void(const uint8_t*, size_t)>& add) {
  thread_local std::vector<uint8_t> buf;
  std::lock_guard lock(m_);
  for (auto& [id, q] : streams_) {
    // With `len` 4096 and 1000 bytes queued, `add` gets 1000 and nothing pads the rest.
    const size_t n = std::min(len, q.size());
    if (n == 0) continue;
    buf.assign(q.begin(), q.begin() + std::ptrdiff_t(n));
    q.erase(q.begin(), q.begin() + std::ptrdiff_t(n));
    // `add` runs with m_ held, so it must not call back into this object. The bytes are good only
    // during the call, as the next stream reuses buf.
    add(buf.data(), n);
  }
}

}  // namespace taman

#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Sound bytes handed from the main thread to an audio device's own thread:
// the main thread opens streams, queues bytes, clears and closes them; the
// device's thread takes what each stream holds, in order, as it plays. One
// mutex guards both sides, held only to copy.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace taman {

class SoundMix {
 public:
  uint32_t open();
  void close(uint32_t stream);
  bool has(uint32_t stream) const;
  void push(uint32_t stream, const uint8_t* bytes, size_t count);
  size_t queued(uint32_t stream) const;  // bytes not yet taken
  void clear(uint32_t stream);
  // On the device's thread: for each stream, up to `len` bytes are taken and
  // handed to `add(bytes, count)` (which mixes them into the device's buffer).
  void take(size_t len, const std::function<void(const uint8_t*, size_t)>& add);

 private:
  mutable std::mutex m_;
  std::map<uint32_t, std::deque<uint8_t>> streams_;
  uint32_t next_ = 1;
};

}  // namespace taman

/*
 * Keeps typed settings in memory and passes changes to an optional backend in batches. Reads and
 * writes touch only `values_`; `set` also queues the key in `dirty_`, and `commit` compares queued
 * keys with `committed_` to decide what the backend receives. `erase_all` replaces that queue with
 * a flag that makes the next commit compare and rewrite the whole map. Without a backend the same
 * bookkeeping runs, but nothing outlives the object.
 */
#include "store.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

#include "format.h"
#include "escape.h"

namespace taman {

const char* store_type_name(StoreType t) {
  switch (t) {
    case StoreType::Int: return "int";
    case StoreType::Float: return "float";
    case StoreType::String: return "string";
  }
  return "?";
}

bool StoreValue::same(const StoreValue& o) const {
  if (type != o.type) return false;
  switch (type) {
    case StoreType::Int: return i == o.i;
    // Comparing bits also tells 0.0 from -0.0, so changing one to the other counts as a change.
    case StoreType::Float: return std::memcmp(&f, &o.f, sizeof f) == 0;
    case StoreType::String: return s == o.s;
  }
  return false;
}

std::string StoreValue::text() const {
  switch (type) {
    case StoreType::Int: return std::to_string(i);
    case StoreType::Float: return format_number(f);
    case StoreType::String: return s;
  }
  return {};
}

Store::Store(std::unique_ptr<StoreBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) return;
  committed_ = values_ = backend_->load();
  backend_->set_log([this](const std::string& l) {
    if (log) log(l);
  });
  backend_->set_notice([this](const std::string& l) {
    if (notice) notice(l);
  });
}

// Whatever is still buffered is written before the file closes.
Store::~Store() {
  // The final commit below must not call back into an owner that may be shutting down.
  on_commit = nullptr;
  if (backend_) {
    commit();
    // Both callbacks capture this Store, and SqliteStore can still report from its destructor, so
    // they are detached first.
    backend_->set_log(nullptr);
    backend_->set_notice(nullptr);
  }
}

bool Store::has(const std::string& key) const { return values_.count(key) > 0; }

// The pointer refers into `values_`: setting other keys leaves it valid, `erase_all` does not.
const StoreValue* Store::find(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

const StoreValue* Store::typed(const std::string& key, StoreType want) {
  const StoreValue* v = find(key);
  if (!v) return nullptr;
  if (v->type != want) {
    if (log)
      log(std::string("store: \"") + printable(key) + "\" holds a " + store_type_name(v->type) + ", read as " +
          store_type_name(want) + "; using the default");
    return nullptr;
  }
  return v;
}

int32_t Store::get_int(const std::string& key) {
  const StoreValue* v = typed(key, StoreType::Int);
  return v ? v->i : 0;
}
float Store::get_float(const std::string& key) {
  const StoreValue* v = typed(key, StoreType::Float);
  return v ? v->f : 0.0f;
}
std::string Store::get_string(const std::string& key) {
  const StoreValue* v = typed(key, StoreType::String);
  return v ? v->s : std::string();
}

void Store::set(const std::string& key, StoreValue v) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second.same(v)) return;
  values_[key] = std::move(v);
  // A key may be queued several times; `commit` skips the repeats.
  dirty_.push_back(key);
}

void Store::set_int(const std::string& key, int32_t v) {
  StoreValue s;
  s.type = StoreType::Int;
  s.i = v;
  set(key, std::move(s));
}
void Store::set_float(const std::string& key, float v) {
  StoreValue s;
  s.type = StoreType::Float;
  s.f = v;
  set(key, std::move(s));
}
void Store::set_string(const std::string& key, const std::string& v) {
  StoreValue s;
  s.type = StoreType::String;
  s.s = v;
  set(key, std::move(s));
}

void Store::erase_all() {
  values_.clear();
  dirty_.clear();
  cleared_ = true;
}

size_t Store::commit() {
  std::vector<std::pair<std::string, StoreValue>> puts;
  // A batch the backend could not write (its file locked by another program)
  // is retried at every commit until it is written.
  if (backend_ && backend_->pending() && !cleared_ && dirty_.empty()) {
    backend_->commit(false, {});
    return 0;
  }
  if (cleared_) {
    // A reset that leaves exactly what was stored changes nothing on disk.
    auto same = [](const auto& a, const auto& b) { return a.first == b.first && a.second.same(b.second); };
    // Both maps are sorted by key, so a pairwise walk is enough; differing sizes compare unequal.
    if (std::equal(values_.begin(), values_.end(), committed_.begin(), committed_.end(), same)) {
      cleared_ = false;
      dirty_.clear();
      return 0;
    }
    // Everything is rewritten after the clear, in the same transaction.
    for (const auto& [k, v] : values_) puts.emplace_back(k, v);
  } else {
    if (dirty_.empty()) return 0;
    std::set<std::string_view> seen;
    for (const std::string& k : dirty_) {
      auto it = values_.find(k);
      if (it == values_.end() || !seen.insert(it->first).second) continue;
      auto c = committed_.find(k);
      // Setting a committed 1 to 2 and back to 1 before a commit queues the key twice but writes
      // nothing.
      if (c != committed_.end() && c->second.same(it->second)) continue;
      puts.emplace_back(k, it->second);
    }
    dirty_.clear();
    if (puts.empty()) return 0;
  }
  if (backend_) backend_->commit(cleared_, puts);
  if (cleared_) committed_.clear();
  // Updated even if the backend failed to write: it keeps the batch pending, so `committed_` means
  // handed over, not necessarily on disk.
  for (const auto& [k, v] : puts) committed_[k] = v;
  cleared_ = false;
  dirty_.clear();
  // Runs last, over the local `puts`, so a `set` made by the callback is queued for the next
  // commit.
  if (on_commit)
    for (const auto& [k, v] : puts) on_commit(k, v.type);
  return puts.size();
}

void Store::checkpoint() {
  // Changes still queued in `dirty_` are not included; call `commit` first.
  if (backend_) backend_->checkpoint();
}

}  // namespace taman

#pragma once
// The settings store: int, float and string values under string keys. Writes
// are buffered and committed once per frame, in one transaction, only for
// values that really changed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace taman {

enum class StoreType { Int, Float, String };
const char* store_type_name(StoreType t);

struct StoreValue {
  StoreType type = StoreType::Int;
  int32_t i = 0;
  float f = 0;
  std::string s;
  // Same type and same bits (so an unchanged NaN is unchanged too).
  bool same(const StoreValue& o) const;
  std::string text() const;  // the value as decimal text or the string itself
};

// Where committed values live. The SQLite file store implements this; the
// in-memory store of tests keeps nothing.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  virtual std::map<std::string, StoreValue> load() = 0;
  // One transaction: when `clear` is set, every stored key is deleted first.
  virtual void commit(bool clear, const std::vector<std::pair<std::string, StoreValue>>& puts) = 0;
  virtual void checkpoint() {}
  virtual uint64_t transactions() const { return 0; }
  // Where the backend reports failures after it was opened (the Store routes
  // them to its own debug log).
  virtual void set_log(std::function<void(const std::string&)>) {}
  // Where the backend says, once, that the store cannot be written: a line
  // for the person at the screen as well as the log.
  virtual void set_notice(std::function<void(const std::string&)>) {}
  // Whether a batch that could not be written yet is waiting to be retried.
  virtual bool pending() const { return false; }
};

class Store {
 public:
  explicit Store(std::unique_ptr<StoreBackend> backend = nullptr);
  ~Store();

  // A missing key reads as 0, 0.0 or "". A key written with another type reads
  // as that default too, and writes one debug line.
  int32_t get_int(const std::string& key);
  float get_float(const std::string& key);
  std::string get_string(const std::string& key);
  bool has(const std::string& key) const;
  const StoreValue* find(const std::string& key) const;

  void set_int(const std::string& key, int32_t v);
  void set_float(const std::string& key, float v);
  void set_string(const std::string& key, const std::string& v);
  void set(const std::string& key, StoreValue v);
  void erase_all();

  // Writes what changed since the last commit in one transaction; nothing at
  // all when nothing changed, except retrying a batch the backend could not
  // write yet. Never waits for a lock. Returns the number of keys written.
  size_t commit();
  void checkpoint();
  const std::map<std::string, StoreValue>& values() const { return values_; }
  StoreBackend* backend() const { return backend_.get(); }

  // A debug line (wrong-type reads); set by the engine.
  std::function<void(const std::string&)> log;
  // The store cannot be written: said once, for the screen (set by the engine).
  std::function<void(const std::string&)> notice;
  // Each committed key and its type (never its value).
  std::function<void(const std::string& key, StoreType)> on_commit;

 private:
  std::unique_ptr<StoreBackend> backend_;
  std::map<std::string, StoreValue> values_;
  std::map<std::string, StoreValue> committed_;
  std::vector<std::string> dirty_;
  bool cleared_ = false;
  const StoreValue* typed(const std::string& key, StoreType want);
};

}  // namespace taman

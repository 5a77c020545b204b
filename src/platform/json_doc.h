#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// A read-only JSON document in three flat arrays (values, object members,
// string bytes), for reading a scene file once: it costs a few allocations
// in all instead of several per value, and is freed in one piece. Objects
// read like nlohmann::json's: keys in byte order, the last of equal keys kept.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace taman {

enum class JsonType : uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };

// The words a problem line uses for a value's type: "a whole number", "a
// number", "a string", "a boolean", "a list", "an object", "null".
const char* json_type_words(JsonType t);

class JsonDoc {
  struct Node {
    JsonType type = JsonType::Null;
    bool b = false;
    uint32_t count = 0;  // a list's entries, an object's members, a string's bytes
    uint32_t next = 0;   // the node after this value and everything inside it
    union {
      int64_t i;
      uint64_t u;
      double d;
      uint64_t at;  // a string's first byte in chars_, an object's first member in members_
    };
    Node() : u(0) {}
  };
  struct Member {
    uint64_t key;  // in chars_
    uint32_t key_len;
    uint32_t value;  // node index
  };

 public:
  class Value;
  // An object's member: its key and value.
  struct Entry;

  class Value {
   public:
    Value() = default;
    bool valid() const { return doc_ != nullptr; }
    JsonType type() const { return node().type; }
    bool is_null() const { return type() == JsonType::Null; }
    bool is_boolean() const { return type() == JsonType::Bool; }
    bool is_string() const { return type() == JsonType::String; }
    bool is_array() const { return type() == JsonType::Array; }
    bool is_object() const { return type() == JsonType::Object; }
    bool boolean() const { return node().b; }
    std::string_view str() const { return {doc_->chars_.data() + node().at, node().count}; }
    // A list's entries or an object's members.
    size_t size() const { return node().count; }
    const char* type_words() const { return json_type_words(type()); }

    // A list's entries in order: `for (Value e : v.entries())`.
    class EntryIter {
     public:
      Value operator*() const { return Value(doc_, i_); }
      EntryIter& operator++() { return i_ = doc_->nodes_[i_].next, *this; }
      bool operator!=(const EntryIter& o) const { return i_ != o.i_; }
      const JsonDoc* doc_;
      uint32_t i_;
    };
    struct Entries {
      EntryIter b, e;
      EntryIter begin() const { return b; }
      EntryIter end() const { return e; }
    };
    Entries entries() const { return {{doc_, index_ + 1}, {doc_, node().next}}; }

    // An object's members in key order: `for (const Entry& m : v.members())`.
    struct Members {
      const JsonDoc* doc;
      const Member *b, *e;
      struct Iter {
        const JsonDoc* doc;
        const Member* m;
        Entry operator*() const;
        Iter& operator++() { return ++m, *this; }
        bool operator!=(const Iter& o) const { return m != o.m; }
      };
      Iter begin() const { return {doc, b}; }
      Iter end() const { return {doc, e}; }
    };
    Members members() const;
    // The member of that key; an invalid value when there is none.
    Value find(std::string_view key) const;

    // The value as an nlohmann::json, for the readers of field values.
    nlohmann::json to_json() const;

   private:
    friend class JsonDoc;
    Value(const JsonDoc* d, uint32_t i) : doc_(d), index_(i) {}
    const Node& node() const { return doc_->nodes_[index_]; }
    const JsonDoc* doc_ = nullptr;
    uint32_t index_ = 0;
  };

  // The whole text's value; invalid before a successful parse.
  Value root() const { return nodes_.empty() ? Value() : Value(this, 0); }

  // A key written more than once in one object (the last one is kept): the
  // pointer to that member, once per object and key, in the order the
  // objects close; at most kMaxRepeats, with `more_repeats` counting the rest.
  static constexpr size_t kMaxRepeats = 100;
  struct Repeat {
    std::string pointer, key;
  };
  const std::vector<Repeat>& repeats() const { return repeats_; }
  size_t more_repeats() const { return more_repeats_; }

 private:
  friend struct JsonDocBuilder;
  std::string_view key_of(const Member& m) const { return {chars_.data() + m.key, m.key_len}; }
  std::vector<Node> nodes_;  // in document order: a value, then what it holds
  std::vector<Member> members_;  // each object's, together and in key order
  std::string chars_;  // the bytes of every string and key, decoded
  std::vector<Repeat> repeats_;
  size_t more_repeats_ = 0;
};

struct JsonDoc::Entry {
  std::string_view key;
  Value value;
};

inline JsonDoc::Entry JsonDoc::Value::Members::Iter::operator*() const {
  return {doc->key_of(*m), Value(doc, m->value)};
}

}  // namespace taman

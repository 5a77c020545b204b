/*
 * Reads values out of the flat node and member arrays: looks up object members by key and copies a
 * value with everything inside it into an nlohmann::json. Lookup relies on each object's members
 * lying together in key order; copying relies on each node's next index to step over nested
 * content.
 */
#include "json_doc.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace taman {

const char* json_type_words(JsonType t) {
  switch (t) {
    case JsonType::Int:
    case JsonType::Unsigned: return "a whole number";
    case JsonType::Float: return "a number";
    case JsonType::String: return "a string";
    case JsonType::Bool: return "a boolean";
    case JsonType::Array: return "a list";
    case JsonType::Object: return "an object";
    case JsonType::Null: break;
  }
  return "null";
}

JsonDoc::Value::Members JsonDoc::Value::members() const {
  // The type is tested first because `at` shares its storage with the numbers. The null range
  // makes loops and find() treat a non-object as an empty object.
  if (!is_object() || node().count == 0) return {doc_, nullptr, nullptr};
  const Member* b = doc_->members_.data() + node().at;
  return {doc_, b, b + node().count};
}

JsonDoc::Value JsonDoc::Value::find(std::string_view key) const {
  const Members ms = members();
  const Member* m = std::lower_bound(ms.b, ms.e, key, [this](const Member& a, std::string_view k) {
    return doc_->key_of(a) < k;
  });
  // The search stops at the first key not less than the wanted one: with "a" and "c", looking for
  // "b" lands on "c", so equality is still checked.
  return m != ms.e && doc_->key_of(*m) == key ? Value(doc_, m->value) : Value();
}

// Built with a stack of its own, not by recursion: a value may be nested
// as deep as the text allows.
nlohmann::json JsonDoc::Value::to_json() const {
  using json = nlohmann::json;
  struct Frame {
    json* out;
    uint32_t next, end;       // a list's entries still to add
    const Member *m, *m_end;  // an object's members still to add
  };
  std::vector<Frame> stack;
  auto set = [&](json& out, Value v) {
    const Node& n = v.node();
    switch (n.type) {
      case JsonType::Null: out = nullptr; break;
      case JsonType::Bool: out = n.b; break;
      case JsonType::Int: out = n.i; break;
      case JsonType::Unsigned: out = n.u; break;
      case JsonType::Float: out = n.d; break;
      case JsonType::String: out = std::string(v.str()); break;
      case JsonType::Array:
        out = json::array();
        out.get_ref<json::array_t&>().reserve(n.count);  // entries stay where they are while filled
        // A list at node 4 holding two numbers has next 7, so its frame runs over nodes 5 and 6;
        // an empty list starts at its end.
        stack.push_back({&out, v.index_ + 1, n.next, nullptr, nullptr});
        break;
      case JsonType::Object: {
        out = json::object();
        const Members ms = v.members();
        stack.push_back({&out, 0, 0, ms.b, ms.e});
        break;
      }
    }
  };
  json root;
  set(root, *this);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next != f.end) {
      const uint32_t i = f.next;
      // Advance the frame before set(), which may push onto the stack and move its frames, leaving
      // f dangling.
      f.next = doc_->nodes_[i].next;
      json& slot = f.out->emplace_back(nullptr);
      set(slot, Value(doc_, i));
    } else if (f.m != f.m_end) {
      const Member* m = f.m++;
      json& slot = f.out->get_ref<json::object_t&>().emplace(std::string(doc_->key_of(*m)), nullptr).first->second;
      set(slot, Value(doc_, m->value));
    } else {
      stack.pop_back();
    }
  }
  return root;
}

}  // namespace taman

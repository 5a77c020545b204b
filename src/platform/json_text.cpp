#include "json_text.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace taman {

void text_line_column(std::string_view text, size_t byte, int& line, int& column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

std::string text_location(const std::string& file, std::string_view text, size_t byte) {
  int line, col;
  text_line_column(text, byte, line, col);
  return one_line(file) + ":" + std::to_string(line) + ":" + std::to_string(col);
}

namespace {

struct Scan {
  std::string_view t;
  size_t i = 0;
  void ws() {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
  }
  // A string at i (its opening quote), decoded; i moves past it.
  std::string str() {
    std::string out;
    ++i;
    while (i < t.size() && t[i] != '"') {
      if (t[i] != '\\') {
        out += t[i++];
        continue;
      }
      if (++i >= t.size()) break;
      char e = t[i++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          auto hex = [&](uint32_t& v) {
            if (i + 4 > t.size()) return false;
            v = uint32_t(std::strtoul(std::string(t.substr(i, 4)).c_str(), nullptr, 16));
            i += 4;
            return true;
          };
          uint32_t cp = 0, lo = 0;
          if (!hex(cp)) break;
          if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < t.size() && t[i] == '\\' && t[i + 1] == 'u') {
            i += 2;
            if (hex(lo)) cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          if (cp < 0x80) out += char(cp);
          else if (cp < 0x800) out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
          else if (cp < 0x10000) out += char(0xE0 | cp >> 12), out += char(0x80 | (cp >> 6 & 0x3F)), out += char(0x80 | (cp & 0x3F));
          else
            out += char(0xF0 | cp >> 18), out += char(0x80 | (cp >> 12 & 0x3F)), out += char(0x80 | (cp >> 6 & 0x3F)),
                out += char(0x80 | (cp & 0x3F));
          break;
        }
        default: out += e;
      }
    }
    ++i;
    return out;
  }
  // Moves i past the value at i.
  void skip() {
    int depth = 0;
    do {
      ws();
      if (i >= t.size()) return;
      char c = t[i];
      if (c == '"') str();
      else if (c == '{' || c == '[') ++depth, ++i;
      else if (c == '}' || c == ']') --depth, ++i;
      else if (c == ',' || c == ':') ++i;
      else
        while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\n' && t[i] != '\r' && t[i] != '\t') ++i;
    } while (depth > 0);
  }
};

}  // namespace

size_t json_pointer_offset(std::string_view text, std::string_view pointer) {
  Scan s{text};
  s.ws();
  size_t at = s.i;
  while (!pointer.empty() && pointer[0] == '/') {
    size_t end = pointer.find('/', 1);
    std::string token(pointer.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    pointer = end == std::string_view::npos ? std::string_view() : pointer.substr(end);
    for (size_t p; (p = token.find("~1")) != std::string::npos;) token.replace(p, 2, "/");
    for (size_t p; (p = token.find("~0")) != std::string::npos;) token.replace(p, 2, "~");
    if (s.i >= text.size()) return at;
    bool found = false;
    if (text[s.i] == '{') {
      ++s.i;
      while (true) {
        s.ws();
        if (s.i >= text.size() || text[s.i] != '"') break;
        std::string key = s.str();
        s.ws();
        if (s.i < text.size() && text[s.i] == ':') ++s.i;
        s.ws();
        if (key == token) {
          found = true;  // the last of equal keys is the one read: look on
          at = s.i;
        }
        s.skip();
        s.ws();
        if (s.i < text.size() && text[s.i] == ',') ++s.i;
        else break;
      }
      if (found) s.i = at;
    } else if (text[s.i] == '[') {
      char* e = nullptr;
      unsigned long n = std::strtoul(token.c_str(), &e, 10);
      if (token.empty() || *e) return at;
      ++s.i;
      for (unsigned long k = 0;; ++k) {
        s.ws();
        if (s.i >= text.size() || text[s.i] == ']') break;
        if (k == n) {
          found = true;
          at = s.i;
          break;
        }
        s.skip();
        s.ws();
        if (s.i < text.size() && text[s.i] == ',') ++s.i;
      }
    }
    if (!found) return at;
  }
  return at;
}

namespace {

namespace detail_json {
// The DOM builder, keeping where and why parsing stopped instead of throwing.
template <class J>
struct DomBuilder : nlohmann::detail::json_sax_dom_parser<J> {
  explicit DomBuilder(J& root) : nlohmann::detail::json_sax_dom_parser<J>(root, false) {}
  template <class E>
  bool parse_error(std::size_t position, const std::string& token, const E& ex) {
    failed = true;
    // A number out of range is reported once it is read: point at its start.
    at = ex.id == 406 && position >= token.size() ? position - token.size() : (position > 0 ? position - 1 : 0);
    what = ex.what();
    if (auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
    return false;
  }
  bool failed = false;
  size_t at = 0;
  std::string what;
};
}  // namespace detail_json

template <class J>
bool parse_json_text_as(std::string_view text, const std::string& file, J& out, std::string& error) {
  J doc;
  detail_json::DomBuilder<J> sax(doc);
  bool ok = false;
  try {
    ok = J::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true) && !sax.failed;
  } catch (const nlohmann::json::exception& e) {  // not expected with the builder above; never let one out
    sax.failed = true;
    sax.what = e.what();
  }
  if (!ok) {
    if (!sax.failed) sax.what = "not a complete JSON text";
    error = text_location(file, text, sax.at) + ": invalid JSON: " + one_line(sax.what);
    return false;
  }
  out = std::move(doc);
  return true;
}

}  // namespace

bool parse_json_text(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error) {
  return parse_json_text_as(text, file, out, error);
}
bool parse_json_text(std::string_view text, const std::string& file, nlohmann::ordered_json& out,
                     std::string& error) {
  return parse_json_text_as(text, file, out, error);
}

}  // namespace taman

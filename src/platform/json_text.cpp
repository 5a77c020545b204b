/*
 * Turns JSON text into an nlohmann value or a flat JsonDoc, and turns each failure into one line
 * with a file, line and column. The library's SAX parser drives a builder, which records where
 * parsing stopped instead of throwing. After a failure the text is scanned again from the start by
 * a separate hand-written checker, whose position and wording are preferred to the parser's.
 * Results are built in a local document and moved to the caller after success, so a failed parse
 * leaves the caller's output as it was. A further small scanner walks valid text to find the byte
 * where a JSON pointer's value starts.
 */
#include "json_text.h"

#include "platform/budgets.h"
#include "platform/escape.h"
#include "platform/format.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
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

// A light cursor for text that has already parsed: it checks bounds but does not report bad
// syntax. `i` can end up past the size of `t`, so tests on it use < or >= rather than equality.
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
          // Encodes the code point as UTF-8, so that the key compares equal to a pointer token
          // holding the same character unescaped. For example 0xE9 becomes the two bytes 0xC3
          // 0xA9.
          if (cp < 0x80) out += char(cp);
          else if (cp < 0x800) out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
          else if (cp < 0x10000) out += char(0xE0 | cp >> 12), out += char(0x80 | (cp >> 6 & 0x3F)), out += char(0x80 | (cp & 0x3F));
          else
            out += char(0xF0 | cp >> 18), out += char(0x80 | (cp >> 12 & 0x3F)), out += char(0x80 | (cp >> 6 & 0x3F)),
                out += char(0x80 | (cp & 0x3F));
          break;
        }
        // The escaped quote, backslash and slash stand for themselves.
        default: out += e;
      }
    }
    ++i;
    return out;
  }
  // Moves i past the value at i.
  void skip() {
    // A scalar leaves the depth at 0 and ends the loop after one round; a container keeps it going
    // until its own close brings the depth back to 0. Strings go through str(), so a bracket
    // inside one is not counted.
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

// Goes down one pointer token at a time, with `at` holding the start of the deepest value reached.
// In {"a":[10,20]}, "/a/1" moves `at` from 0 to 5 and then to 9, while "/a/7" finds no such entry
// and returns 5, the list's start.
size_t json_pointer_offset(std::string_view text, std::string_view pointer) {
  Scan s{text};
  s.ws();
  size_t at = s.i;
  while (!pointer.empty() && pointer[0] == '/') {
    size_t end = pointer.find('/', 1);
    std::string token(pointer.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    pointer = end == std::string_view::npos ? std::string_view() : pointer.substr(end);
    // "~1" must be replaced before "~0": the token "~01" means the key "~1", and the other order
    // would turn it into "/".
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
        // Skips the value even after a match, because a later equal key may still replace it.
        s.skip();
        s.ws();
        if (s.i < text.size() && text[s.i] == ',') ++s.i;
        else break;
      }
      // The loop has run on to the end of the object, so the cursor goes back to the chosen value;
      // the next token is looked up inside it.
      if (found) s.i = at;
    } else if (text[s.i] == '[') {
      char* e = nullptr;
      unsigned long n = std::strtoul(token.c_str(), &e, 10);
      // A token that is not a whole number cannot name a list entry, so the list itself is the
      // answer.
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

namespace json_reader {
// Where and why parsing stopped, kept instead of throwing.
struct ParseStop {
  // Called by the parser in place of a throw; returning false makes it stop. Error id 406 is the
  // library's number out of range. Its position is just past the number, so the token's length is
  // taken off: in [1e999] the position is 6 and the token has 5 characters, giving 1. For other
  // errors the position counts the bytes read, so one less is the offset of the last of them.
  template <class E>
  bool parse_error(std::size_t position, const std::string& token, const E& ex) {
    failed = true;
    // A number out of range is reported once it is read: point at its start.
    at = ex.id == 406 && position >= token.size() ? position - token.size() : (position > 0 ? position - 1 : 0);
    overflow = ex.id == 406;
    return false;
  }
  bool failed = false;
  bool overflow = false;  // a number beyond a double
  size_t at = 0;
};
}  // namespace json_reader

namespace {

namespace detail_json {
using json_reader::ParseStop;

// The DOM builder.
template <class J>
struct DomBuilder : nlohmann::detail::json_sax_dom_parser<J>, ParseStop {
  // The false turns off the base class's exceptions. Both bases have a parse_error, and the using
  // line below picks the one that records the stop.
  explicit DomBuilder(J& root) : nlohmann::detail::json_sax_dom_parser<J>(root, false) {}
  using ParseStop::parse_error;
};
}  // namespace detail_json

// Why a JSON text does not parse, in plain words with the likely fix, found by
// a scan of its own: where the parser stopped is often past the slip (a
// missing comma shows only at the next key), and its words are its own.
struct SyntaxSlip {
  size_t at = 0;
  std::string words;
};

// Walks the text without recursion, keeping the offsets of the open brackets in `open_`, so
// nesting depth costs heap rather than call stack. The helpers that read a key, string, number or
// scalar move `i_` past it and return true, or fill in the slip and return false. find() has the
// opposite sense: true means a slip was found.
class SlipFinder {
 public:
  explicit SlipFinder(std::string_view t) : t_(t) {}

  // False when the scan finds nothing wrong (the parser's limits, such as a
  // number beyond a double, are not its business).
  bool find(SyntaxSlip& out) {
    ws();
    if (i_ >= t_.size()) return slip(out, 0, "the text is empty");
    for (;;) {
      // A value is expected at i_.
      ws();
      // The empty text was handled above, so the end can be reached here only after an opening
      // bracket or a comma inside one. `open_` therefore has an entry, which at_end() needs.
      if (i_ >= t_.size()) return at_end(out);
      const char c = t_[i_];
      if (c == '{' || c == '[') {
        open_.push_back(i_++);
        ws();
        const char close = c == '{' ? '}' : ']';
        if (i_ < t_.size() && t_[i_] == close) {
          open_.pop_back();
          ++i_;
        } else if (c == '{') {
          // In an object the key and its ':' are read here, so the outer loop has to deal with
          // nothing but values.
          if (!key(out)) return true;
          continue;
        } else {
          continue;
        }
      } else if (!scalar(out)) {
        return true;
      }
      // After a value: a comma, the close of what holds it, or the end.
      for (;;) {
        const size_t value_end = i_;
        ws();
        if (open_.empty()) {
          if (i_ >= t_.size()) return false;
          return slip(out, i_, std::string("more text after the end of the JSON value") +
                                    (t_[i_] == '}' || t_[i_] == ']' ? ": likely one '" + std::string(1, t_[i_]) + "' too many" : ""));
        }
        if (i_ >= t_.size()) return at_end(out);
        const bool in_object = t_[open_.back()] == '{';
        const char close = in_object ? '}' : ']';
        const char d = t_[i_];
        if (d == close) {
          open_.pop_back();
          ++i_;
          // The closed container is itself a finished value in its parent, so the same checks run
          // again one level up.
          continue;
        }
        if (d == ',') {
          // The comma's offset is kept so that a trailing comma is reported at the comma to
          // delete, not at the bracket after it.
          const size_t comma = i_++;
          ws();
          if (i_ < t_.size() && (t_[i_] == '}' || t_[i_] == ']'))
            return slip(out, comma, std::string("a comma before the closing '") + t_[i_] + "': remove this comma");
          if (in_object && !key(out)) return true;
          break;
        }
        if (d == '}' || d == ']')
          return slip(out, i_, std::string("'") + d + "' closes the " + (in_object ? "object" : "list") + " opened at " +
                                   place(open_.back()) + ", which needs a '" + close + "'");
        // These characters could begin another key or value, so a forgotten comma is the likely
        // cause. Other characters fall through to the plainer messages below.
        if (d == '"' || d == '{' || d == '[' || d == '\'' || d == '-' || std::isalnum(static_cast<unsigned char>(d)))
        {
          int end_line, col, line;
          text_line_column(t_, value_end, end_line, col);
          text_line_column(t_, i_, line, col);
          return slip(out, i_, std::string("a comma is missing before this ") + (in_object ? "key" : "value") +
                                   (end_line != line ? " (at the end of line " + std::to_string(end_line) + ")" : ""));
        }
        if (d == '/') return slip(out, i_, "JSON takes no comments; a \"comment\" key holds one");
        return slip(out, i_, "unexpected " + shown(d) + " after a value: expected a comma or '" + close + "'");
      }
    }
  }

 private:
  // Always returns true, so find() can return it directly and the helpers, where false means a
  // slip, return its negation.
  bool slip(SyntaxSlip& out, size_t at, std::string words) {
    out.at = at;
    out.words = std::move(words);
    return true;
  }
  void ws() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  std::string place(size_t at) const {
    int line, col;
    text_line_column(t_, at, line, col);
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
  }
  static std::string shown(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control bytes, DEL and bytes from 0x80 up are told by number, which keeps the message
    // printable and avoids quoting one byte of a longer UTF-8 character.
    if (u < 0x20 || u >= 0x7f) return "a byte " + std::to_string(u);
    return std::string("'") + c + "'";
  }
  bool at_end(SyntaxSlip& out) {
    const size_t o = open_.back();
    const bool object = t_[o] == '{';
    return slip(out, t_.size(), std::string("the text ends inside the ") + (object ? "object" : "list") + " opened at " +
                                    place(o) + ": a '" + (object ? '}' : ']') + "' is missing");
  }
  // A word of letters, digits and '_' at i_.
  std::string_view word() const {
    // '$' is taken as well, so an unquoted name such as $ref is shown whole. The result is empty
    // when the character at `i_` is none of these, and callers then describe that character
    // instead.
    size_t e = i_;
    while (e < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[e])) || t_[e] == '_' || t_[e] == '$')) ++e;
    return t_.substr(i_, e - i_);
  }
  // A key and its ':' at i_, inside an object; false with the slip.
  bool key(SyntaxSlip& out) {
    ws();
    if (i_ >= t_.size()) return !at_end(out);
    const char c = t_[i_];
    if (c == '\'') return !slip(out, i_, "a key in single quotes: JSON takes double quotes (\"key\")");
    if (c == '/') return !slip(out, i_, "JSON takes no comments; a \"comment\" key holds one");
    if (c != '"') {
      std::string_view w = word();
      if (!w.empty())
        return !slip(out, i_, "the key " + printable(cut_value(w)) + " has no quotes: write it as " + quoted_value(w));
      return !slip(out, i_, "unexpected " + shown(c) + " where a key in double quotes is expected");
    }
    const size_t start = i_;
    if (!string(out)) return false;
    const size_t end = i_;
    ws();
    if (i_ >= t_.size()) return !at_end(out);
    if (t_[i_] != ':')
      return !slip(out, i_, "a ':' is missing after the key " +
                                printable(t_.substr(start, std::min<size_t>(end - start, 40))));
    ++i_;
    return true;
  }
  // A string at i_ (its opening quote); false with the slip.
  bool string(SyntaxSlip& out) {
    const size_t start = i_++;
    while (i_ < t_.size()) {
      const unsigned char c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') return ++i_, true;
      if (c == '\n' || c == '\r')
        return !slip(out, i_, "a line break inside a string: close the string at " + place(start) +
                                  " on its own line, or write the break as \\n");
      if (c < 0x20) return !slip(out, i_, "a control character inside a string: write a tab as \\t");
      if (c == '\\') {
        // A backslash as the last byte gives '\0' here. strchr also matches the terminator of its
        // string, so '\0' needs its own test below or it would pass as a valid escape.
        const char e = i_ + 1 < t_.size() ? t_[i_ + 1] : '\0';
        if (e == 'u') {
          bool hex = i_ + 6 <= t_.size();
          for (size_t k = 2; hex && k < 6; ++k) hex = std::isxdigit(static_cast<unsigned char>(t_[i_ + k]));
          if (!hex) return !slip(out, i_, "\\u takes four hex digits, as in \\u00e9");
          i_ += 6;
          continue;
        }
        if (!std::strchr("\"\\/bfnrt", e) || e == '\0')
          return !slip(out, i_, "a backslash that starts no escape: write a backslash as \\\\");
        i_ += 2;
        continue;
      }
      if (c >= 0x80) {
        const size_t n = utf8_length(t_.substr(i_));
        if (!n) return !slip(out, i_, "a byte that is not UTF-8 inside a string: save the file as UTF-8");
        i_ += n;
        continue;
      }
      ++i_;
    }
    // Points at the opening quote: the scan has run to the end of the text, which says nothing
    // about where the string began.
    return !slip(out, start, "this string is not closed: a '\"' is missing");
  }
  // The bytes of the well-formed UTF-8 character at the start of s, or 0.
  static size_t utf8_length(std::string_view s) {
    const unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (!n || s.size() < n) return 0;
    const unsigned char c1 = static_cast<unsigned char>(s[1]);
    // The second byte has a narrower range after four lead bytes: 0xE0 and 0xF0 would otherwise
    // allow overlong forms, 0xED the surrogates, and 0xF4 values above U+10FFFF.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
      return 0;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return 0;
    return n;
  }
  // A string, number or literal at i_; false with the slip.
  bool scalar(SyntaxSlip& out) {
    const char c = t_[i_];
    if (c == '"') return string(out);
    if (c == '\'') return !slip(out, i_, "a string in single quotes: JSON takes double quotes (\"text\")");
    if (c == '/') return !slip(out, i_, "JSON takes no comments; a \"comment\" key holds one");
    if (c == '-' || (c >= '0' && c <= '9')) return number(out);
    if (c == '+' || c == '.') return !slip(out, i_, "a number starts with a digit or '-' (write 0.5, not .5 or +0.5)");
    std::string_view w = word();
    if (w == "true" || w == "false" || w == "null") return i_ += w.size(), true;
    if (!w.empty())
      return !slip(out, i_, printable(cut_value(w)) + " is not a JSON value: write text in double quotes (" +
                                quoted_value(w) + "), or true, false or null");
    // A separator or closing bracket where a value should be, as in {"a":} or [1,,2].
    if (c == ',' || c == '}' || c == ']' || c == ':')
      return !slip(out, i_, std::string("a value is missing before this '") + c + "'");
    return !slip(out, i_, "unexpected " + shown(c) + " where a value is expected");
  }
  // Follows the JSON grammar: an optional '-', then a lone 0 or a run of digits, then an optional
  // fraction and exponent. "012", "-", "1." and "2e" are refused, with the slip at the number's
  // start. The size of the number is not judged here.
  bool number(SyntaxSlip& out) {
    const size_t start = i_;
    auto digits = [&] {
      const size_t s = i_;
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
      return i_ > s;
    };
    const char* bad = "a number JSON does not take: no leading zeros, and digits on both sides of the point (0.5, 12, -3e2)";
    if (t_[i_] == '-') ++i_;
    if (i_ < t_.size() && t_[i_] == '0') {
      ++i_;
      if (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') return !slip(out, start, bad);
    } else if (!digits()) {
      return !slip(out, start, bad);
    }
    if (i_ < t_.size() && t_[i_] == '.' && (++i_, !digits())) return !slip(out, start, bad);
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (!digits()) return !slip(out, start, bad);
    }
    return true;
  }

  std::string_view t_;
  size_t i_ = 0;
  std::vector<size_t> open_;  // where each open object or list starts
};

// The located words for a text the parser stopped on at `at`.
std::string syntax_error(std::string_view text, const std::string& file, size_t at, bool overflow) {
  // An out-of-range number is well-formed, so the slip scan would pass over it; the number is read
  // again from the text for the message.
  if (overflow) {
    size_t e = at;
    while (e < text.size() && std::strchr("+-.eE0123456789", text[e])) ++e;
    // A number too long to quote is told by its size and its beginning.
    const std::string_view number = text.substr(at, e - at);
    const std::string shown = number.size() <= kMaxQuotedChars
                                  ? "the number " + std::string(number)
                                  : "a " + with_commas(number.size()) + "-character number beginning " +
                                        std::string(number.substr(0, 32));
    return text_location(file, text, at) + ": invalid JSON: " + shown + " is beyond the range of a double (about 1.8e308)";
  }
  SyntaxSlip slip;
  // The parser's own position is the fallback for text that it refuses and the scan accepts.
  if (SlipFinder(text).find(slip)) return text_location(file, text, slip.at) + ": invalid JSON: " + slip.words;
  return text_location(file, text, at) + ": invalid JSON: the text cannot be read as JSON from here";
}

// Runs the parser over `text` with `sax`; false with the located line.
template <class J, class Sax>
bool run_sax(std::string_view text, const std::string& file, Sax& sax, std::string& error) {
  bool ok = false;
  try {
    // The final true asks for strict parsing: text left after the value is an error.
    ok = J::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true) && !sax.failed;
  } catch (const nlohmann::json::exception&) {  // not expected with the builders here; never let one out
    sax.failed = true;
  }
  if (!ok) {
    error = syntax_error(text, file, sax.at, sax.overflow);
    return false;
  }
  return true;
}

template <class J>
bool parse_json_text_as(std::string_view text, const std::string& file, J& out, std::string& error) {
  J doc;
  detail_json::DomBuilder<J> sax(doc);
  if (!run_sax<J>(text, file, sax, error)) return false;
  out = std::move(doc);
  return true;
}

}  // namespace

// Builds a JsonDoc from the parser's events: every value a node in document
// order, every object's members sorted by key (the last of equal keys kept)
// when the object closes.
struct JsonDocBuilder : json_reader::ParseStop {
  using json = nlohmann::json;
  // The sizes are guesses that avoid regrowth, not limits: a 1,600-byte text reserves 116 nodes
  // and 416 string bytes, and the arrays still grow if more is needed.
  explicit JsonDocBuilder(JsonDoc& d, size_t text_size) : d(d) {
    d.nodes_.reserve(text_size / 16 + 16);
    d.chars_.reserve(text_size / 4 + 16);
  }
  JsonDoc& d;
  struct Open {
    uint32_t node;
    uint32_t first;  // its first member in `pending` (a list: where its entries' members start)
  };
  std::vector<Open> open;
  // Works as a stack shared by the open objects: an inner object's members lie above its parent's
  // and are removed when it closes, so a closing object owns everything from its `first` to the
  // end.
  std::vector<JsonDoc::Member> pending;  // the members of the open objects

  // A text smaller than 4 GB holds fewer nodes, members and bytes than that:
  // every index fits 32 bits.
  JsonDoc::Node& add(JsonType t) {
    // Counts the new value in the list that holds it. A container must therefore be added before
    // it is pushed on `open`, or it would count itself. An object's count is set when it closes,
    // once equal keys are dropped.
    if (!open.empty() && d.nodes_[open.back().node].type == JsonType::Array) ++d.nodes_[open.back().node].count;
    const uint32_t i = uint32_t(d.nodes_.size());
    JsonDoc::Node& n = d.nodes_.emplace_back();
    n.type = t;
    // Right for a scalar; a container's `next` is overwritten when it closes. The returned
    // reference lasts only until the next add(), which may move the nodes.
    n.next = i + 1;
    return n;
  }
  uint64_t text(const std::string& s) {
    // An offset rather than a pointer, since `chars_` may move as it grows.
    const uint64_t at = d.chars_.size();
    d.chars_.append(s);
    return at;
  }
  bool null() { return add(JsonType::Null), true; }
  bool boolean(bool v) { return add(JsonType::Bool).b = v, true; }
  bool number_integer(json::number_integer_t v) { return add(JsonType::Int).i = v, true; }
  bool number_unsigned(json::number_unsigned_t v) { return add(JsonType::Unsigned).u = v, true; }
  bool number_float(json::number_float_t v, const json::string_t&) { return add(JsonType::Float).d = v, true; }
  bool string(json::string_t& s) {
    JsonDoc::Node& n = add(JsonType::String);
    n.count = uint32_t(s.size());
    n.at = text(s);
    return true;
  }
  bool binary(json::binary_t&) { return false; }  // JSON text has none
  bool start_object(std::size_t) {
    add(JsonType::Object);
    open.push_back({uint32_t(d.nodes_.size() - 1), uint32_t(pending.size())});
    return true;
  }
  bool key(json::string_t& k) {
    // The value has no node yet, but it is the next one added, so the current node count is its
    // index.
    pending.push_back({0, uint32_t(k.size()), uint32_t(d.nodes_.size())});
    pending.back().key = text(k);
    return true;
  }
  bool end_object() {
    const Open o = open.back();
    open.pop_back();
    auto b = pending.begin() + o.first, e = pending.end();
    // Nothing is added to `chars_` while the object closes, so this pointer stays good for the
    // sort and the loop below.
    const char* chars = d.chars_.data();
    auto key = [chars](const JsonDoc::Member& m) { return std::string_view(chars + m.key, m.key_len); };
    // Stable, so that of equal keys the last written ends last of its run;
    // objects mostly have a handful of keys, sorted in place by insertion.
    auto less = [&](const JsonDoc::Member& x, const JsonDoc::Member& y) { return key(x) < key(y); };
    if (e - b > 32) {
      std::stable_sort(b, e, less);
    } else {
      // b + (b != e) starts at the second member, or at the end for an empty object. The swap
      // needs a strict less, so equal keys stay in written order.
      for (auto it = b + (b != e); it < e; ++it)
        for (auto j = it; j != b && less(j[0], j[-1]); --j) std::iter_swap(j, j - 1);
    }
    JsonDoc::Node& n = d.nodes_[o.node];
    n.at = d.members_.size();
    for (auto it = b; it != e; ++it) {
      // Equal keys are now neighbours. For a run of three, the first is noted as a repeat, the
      // second does nothing and the third is kept. The values of dropped members stay in `nodes_`,
      // but no member leads to them.
      if (it + 1 == e || key(it[1]) != key(*it)) d.members_.push_back(*it);
      else if (it == b || key(it[-1]) != key(*it)) repeated(o, key(*it));
    }
    n.count = uint32_t(d.members_.size() - n.at);
    n.next = uint32_t(d.nodes_.size());
    // Comes after the loop, because repeated() reads `pending` to build the pointer and the key
    // comparisons read this object's members.
    pending.erase(b, e);
    return true;
  }
  bool start_array(std::size_t) {
    add(JsonType::Array);
    open.push_back({uint32_t(d.nodes_.size() - 1), uint32_t(pending.size())});
    return true;
  }
  // Notes `k` written twice in the object `o` that just closed (still above
  // the open containers, whose members and entries give its pointer).
  void repeated(const Open& o, std::string_view k) {
    if (d.repeats_.size() >= JsonDoc::kMaxRepeats) {
      ++d.more_repeats_;
      return;
    }
    // For {"a":[{"b":1,"b":2}]} the open containers are the outer object and the list. The object
    // gives "/a", the list gives "/0" and the repeated key gives "/b", so the pointer is "/a/0/b".
    std::string ptr;
    for (size_t i = 0; i < open.size(); ++i) {
      const JsonDoc::Node& c = d.nodes_[open[i].node];
      const uint32_t inner_first = i + 1 < open.size() ? open[i + 1].first : o.first;
      if (c.type == JsonType::Array) {
        // The entry being read was counted when it was added, so its index is one less than the
        // count.
        ptr += "/" + std::to_string(c.count - 1);
      } else {
        // The member being read is the last one pushed before the next container inside opened, so
        // it sits just below that container's `first`.
        const JsonDoc::Member& m = pending[inner_first - 1];  // the member being read
        ptr += "/" + pointer_token(std::string_view(d.chars_.data() + m.key, m.key_len));
      }
    }
    d.repeats_.push_back({ptr + "/" + pointer_token(k), std::string(k)});
  }
  bool end_array() {
    d.nodes_[open.back().node].next = uint32_t(d.nodes_.size());
    open.pop_back();
    return true;
  }
};

bool parse_json_text(std::string_view text, const std::string& file, JsonDoc& out, std::string& error) {
  JsonDoc doc;
  // Checked before anything is built, since the builder narrows node indexes, counts and key
  // lengths to 32 bits.
  if (text.size() >= UINT32_MAX) {
    error = text_location(file, text, 0) + ": invalid JSON: the text is 4 GB or larger";
    return false;
  }
  JsonDocBuilder sax(doc, text.size());
  if (!run_sax<nlohmann::json>(text, file, sax, error)) return false;
  out = std::move(doc);
  return true;
}

bool parse_json_text(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error) {
  return parse_json_text_as(text, file, out, error);
}
bool parse_json_text(std::string_view text, const std::string& file, nlohmann::ordered_json& out,
                     std::string& error) {
  return parse_json_text_as(text, file, out, error);
}

}  // namespace taman

/*
 * Turns arbitrary bytes into text that can be shown in messages and on a terminal. One scanner
 * walks the input by UTF-8 sequence, copying ordinary characters and replacing control characters,
 * hidden direction marks and malformed bytes with visible escapes. A second one does a narrower
 * job on JSON text, and the remaining functions shorten long values and JSON pointers or escape a
 * pointer's tokens.
 */
#include "escape.h"

#include "budgets.h"
#include "format.h"

namespace taman {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 if it is not one
// (overlong forms, surrogates and code points past U+10FFFF are not).
size_t utf8_length(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = at(i);
  // Lead bytes 0xc0 and 0xc1 could only begin overlong forms, so two-byte sequences start at 0xc2;
  // from 0xf5 up the code point would pass U+10FFFF.
  size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
  if (c >= 0xf5 || n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((at(i + k) & 0xc0) != 0x80) return 0;
  // After 0xe0, a second byte below 0xa0 would encode less than U+0800 (overlong); after 0xed, one
  // from 0xa0 up would be a surrogate.
  if (n == 3 && ((c == 0xe0 && at(i + 1) < 0xa0) || (c == 0xed && at(i + 1) >= 0xa0))) return 0;
  if (n == 4 && ((c == 0xf0 && at(i + 1) < 0x90) || (c == 0xf4 && at(i + 1) >= 0x90))) return 0;
  return n;
}

// The code point of the valid UTF-8 sequence of n bytes at s[i].
unsigned code_point(std::string_view s, size_t i, size_t n) {
  // Requires n from utf8_length, as nothing is checked again here. The bytes e2 80 ae give 0x2000
  // | 0 | 0x2e, which is U+202E.
  auto at = [&](size_t k) { return unsigned(static_cast<unsigned char>(s[i + k])); };
  if (n == 2) return (at(0) & 0x1f) << 6 | (at(1) & 0x3f);
  if (n == 3) return (at(0) & 0x0f) << 12 | (at(1) & 0x3f) << 6 | (at(2) & 0x3f);
  return (at(0) & 0x07) << 18 | (at(1) & 0x3f) << 12 | (at(2) & 0x3f) << 6 | (at(3) & 0x3f);
}

// U+061C, U+200E/F, U+202A..U+202E and U+2066..U+2069 (bidirectional
// controls), U+2028 and U+2029 (line and paragraph separators).
bool hidden_control(unsigned cp) {
  return cp == 0x061c || cp == 0x200e || cp == 0x200f || (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

void hex2(std::string& out, const char* prefix, unsigned char c) {
  static const char digits[] = "0123456789abcdef";
  out += prefix;
  out += digits[c >> 4];
  out += digits[c & 15];
}
void hex_byte(std::string& out, unsigned char c) { hex2(out, "\\x", c); }

// With `quotes` false, quotes and backslashes stay as they are, so a real newline and a typed
// backslash-n come out alike.
std::string escaped(std::string_view s, bool quotes) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else if (c < 0x20 || c == 0x7f) hex_byte(out, c);
      else if (quotes && (c == '"' || c == '\\')) out += '\\', out += char(c);
      else out += char(c);
      ++i;
      continue;
    }
    size_t n = utf8_length(s, i);
    if (n == 0) {
      // Only the one bad byte is escaped and scanning resumes at the next, so e2 followed by "A"
      // gives \xe2A and the letter survives.
      hex_byte(out, c);
      ++i;
    } else if (n == 2 && c == 0xc2 && static_cast<unsigned char>(s[i + 1]) <= 0x9f) {
      // A C1 control (U+0080..U+009F): terminals act on these too.
      hex2(out, "\\u00", static_cast<unsigned char>(s[i + 1]));
      i += 2;
    } else if (const unsigned cp = code_point(s, i, n); hidden_control(cp)) {
      // Bidirectional controls and line and paragraph separators: they reorder
      // or break what a terminal shows.
      static const char digits[] = "0123456789abcdef";
      out += "\\u";
      // Four digits are enough, since hidden_control accepts nothing above U+2069.
      for (int shift = 12; shift >= 0; shift -= 4) out += digits[(cp >> shift) & 15];
      i += n;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace

std::string printable(std::string_view s) { return escaped(s, true); }
std::string one_line(std::string_view s) { return escaped(s, false); }

std::string terminal_safe_json(std::string_view s) {
  static const char digits[] = "0123456789abcdef";
  auto u = [&](std::string& out, unsigned cp) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(cp >> shift) & 15];
  };
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : utf8_length(s, i);
    const unsigned cp = n > 1 ? code_point(s, i, n) : c;
    // U+061C takes two bytes in UTF-8, so the three-byte test misses it and it is named
    // separately. Line breaks between JSON tokens are kept.
    if (c == 0x7f || (n == 2 && cp >= 0x80 && cp <= 0x9f) || (n == 3 && hidden_control(cp)) || (n == 2 && cp == 0x061c)) {
      u(out, cp);
    } else {
      out.append(s.substr(i, n ? n : 1));
    }
    // A malformed byte has n of 0 and still advances by one, so the loop ends.
    i += n ? n : 1;
  }
  return out;
}

namespace {
// The first 32 characters of a value too long to quote (whole UTF-8 sequences).
std::string_view beginning(std::string_view s) {
  // Continuation bytes past the cut are included: a four-byte character starting at byte 31 makes
  // the result 35 bytes long.
  size_t shown = 32;
  while (shown < s.size() && (static_cast<unsigned char>(s[shown]) & 0xc0) == 0x80) ++shown;
  return s.substr(0, shown);
}
}  // namespace

std::string quoted_value(std::string_view s, const char* noun) {
  // The size is in bytes: 200 are quoted whole, 201 show only their beginning.
  if (s.size() <= kMaxQuotedChars) return "\"" + printable(s) + "\"";
  return "a " + with_commas(s.size()) + "-character " + noun + " beginning \"" + printable(beginning(s)) + "\"";
}

std::string cut_value(std::string_view s) {
  if (s.size() <= kMaxQuotedChars) return std::string(s);
  return std::string(beginning(s)) + "...(" + with_commas(s.size()) + " characters)";
}

std::string shown_pointer(std::string_view pointer) {
  if (pointer.size() <= kMaxQuotedChars) return std::string(pointer);
  std::string out;
  for (size_t i = 0; i < pointer.size();) {
    size_t end = pointer.find('/', i + 1);
    if (end == std::string_view::npos) end = pointer.size();
    const std::string_view token = pointer.substr(i, end - i);  // with its leading '/'
    // The extra 1 allows for the leading slash. Tokens are cut one by one, so a long pointer made
    // of short tokens stays whole.
    out += token.size() <= kMaxQuotedChars + 1 ? std::string(token) : "/" + cut_value(token.substr(1));
    i = end;
  }
  return out;
}

std::string pointer_token(std::string_view s) {
  std::string out;
  // Each character is replaced in a single pass, so the tilde of a new "~1" is not escaped again:
  // "a/b~c" becomes "a~1b~0c".
  for (char c : s) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

}  // namespace taman

/*
 * Turns UTF-8 text, with or without markup, into positioned glyphs, lines and link boxes. A Parser
 * reads the bytes into Items, which carry code point, colour and link index, and gathers the links
 * beside them. lay_out measures the Items, chooses line breaks greedily and hands each range to
 * emit, which places and aligns the glyphs and adds boxes to the Parser's links before these move
 * into the result. plain_text runs the same Parser and re-encodes its Items, so both agree on what
 * is markup.
 */
#include "text_layout.h"

#include <utf8proc.h>

#include <cmath>
#include <cstring>

#include "font.h"

namespace taman {

namespace {

constexpr EnumName kAlign[] = {{"left", 0}, {"center", 1}, {"right", 2}};

bool is_space(char32_t c) { return c == U' ' || c == U'\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only s is folded, so prefix must be given in lower case; at must not exceed s.size(), or the
// subtraction wraps.
bool starts_with_nocase(std::string_view s, size_t at, std::string_view prefix) {
  if (s.size() - at < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k)
    if (lower(s[at + k]) != prefix[k]) return false;
  return true;
}

// The next position of a character at or after `from`, remembered so that a
// scan whose starting points only grow stays linear in the text's length.
struct NextOf {
  std::string_view s;
  char c;
  size_t from = 0, at = std::string_view::npos;
  bool valid = false;
  size_t find(size_t start) {
    // The remembered answer holds for any start between from and at, or for any later start once
    // nothing was found. With a hit at 9 from a search at 2, find(5) returns 9 at once and
    // find(10) scans again.
    if (valid && start >= from && (at == std::string_view::npos || start <= at)) return at;
    from = start;
    valid = true;
    if (start >= s.size()) return at = std::string_view::npos;
    const void* p = std::memchr(s.data() + start, c, s.size() - start);
    return at = p ? size_t(static_cast<const char*>(p) - s.data()) : std::string_view::npos;
  }
};

// Decodes one code point at `i`; an invalid sequence is one byte of U+FFFD.
char32_t decode(std::string_view s, size_t i, size_t& len) {
  utf8proc_int32_t cp = 0;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                                        utf8proc_ssize_t(s.size() - i), &cp);
  if (n <= 0) {
    len = 1;
    return 0xFFFD;
  }
  len = size_t(n);
  return char32_t(cp);
}

void append_utf8(std::string& out, char32_t cp) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t m = utf8proc_encode_char(utf8proc_int32_t(cp), buf);
  out.append(reinterpret_cast<const char*>(buf), size_t(m));
}

// One character of the text with what the markup said about it.
struct Item {
  char32_t cp;
  bool marked;
  Color color;
  // Index into Parser::links, or -1 outside a link.
  int link;
};

// Reads the text into characters, links and colours. Tags that are not
// well-formed colour or link tags stay as text.
struct Parser {
  std::string_view s;
  bool rich;
  std::vector<Item> items;
  std::vector<TextLink> links;
  std::vector<Color> colors;  // the colour stack
  int link = -1;
  // These copy s, so they must be declared after it: members are initialised in declaration order.
  NextOf gt{s, '>'}, dq{s, '"'}, sq{s, '\''};

  // A tag at `i`; true (and `i` past it) if it was one.
  bool tag(size_t& i) {
    // Closing tags are swallowed even when nothing is open, so a stray one never shows.
    if (starts_with_nocase(s, i, "</color>")) {
      if (!colors.empty()) colors.pop_back();
      i += 8;
      return true;
    }
    if (starts_with_nocase(s, i, "</link>")) {
      link = -1;
      i += 7;
      return true;
    }
    if (starts_with_nocase(s, i, "<color=")) {
      size_t start = i + 7, end = gt.find(start);
      if (end == std::string_view::npos || end - start > 64) return false;
      std::string_view v = s.substr(start, end - start);
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
      Color c;
      if (!parse_markup_color(v, c)) return false;
      colors.push_back(c);
      i = end + 1;
      return true;
    }
    if (starts_with_nocase(s, i, "<link=")) {
      size_t start = i + 6, end;
      std::string_view id;
      if (start < s.size() && (s[start] == '"' || s[start] == '\'')) {
        // A quoted identifier may contain '>', since it ends at the matching quote, which must be
        // followed directly by '>'.
        size_t q = (s[start] == '"' ? dq : sq).find(start + 1);
        if (q == std::string_view::npos || q + 1 >= s.size() || s[q + 1] != '>') return false;
        id = s.substr(start + 1, q - start - 1);
        end = q + 1;
      } else {
        end = gt.find(start);
        if (end == std::string_view::npos) return false;
        id = s.substr(start, end - start);
      }
      // Links do not nest: opening one while another is open simply makes the new one current, and
      // the next closing tag ends it.
      link = int(links.size());
      links.push_back({std::string(id), {}, {}});
      i = end + 1;
      return true;
    }
    return false;
  }

  void run() {
    for (size_t i = 0; i < s.size();) {
      // When tag refuses, i is unchanged and the '<' is read below as an ordinary character.
      if (rich && s[i] == '<' && tag(i)) continue;
      size_t len;
      char32_t cp = decode(s, i, len);
      if (link >= 0) links[size_t(link)].text.append(s.substr(i, len));
      // Other control characters get no Item, so a CR LF pair counts as one newline.
      if (cp == U'\n' || cp == U'\t' || cp >= 0x20) {
        items.push_back({cp, !colors.empty(), colors.empty() ? Color{} : colors.back(), link});
      }
      i += len;
    }
  }
};

}  // namespace

std::span<const EnumName> enum_names(Align) { return kAlign; }

// out is written only on success.
bool parse_markup_color(std::string_view v, Color& out) {
  static const struct {
    const char* name;
    Color c;
  } kNames[] = {{"black", {0, 0, 0, 1}},       {"blue", {0, 0, 1, 1}},     {"green", {0, 1, 0, 1}},
                {"orange", {1, 0.5f, 0, 1}},   {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"red", {1, 0, 0, 1}},
                {"white", {1, 1, 1, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}}};
  if (v.empty()) return false;
  if (v[0] != '#') {
    for (const auto& n : kNames) {
      size_t len = std::strlen(n.name);
      if (v.size() == len && starts_with_nocase(v, 0, n.name)) {
        out = n.c;
        return true;
      }
    }
    return false;
  }
  std::string_view h = v.substr(1);
  if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
  int d[8];
  for (size_t k = 0; k < h.size(); ++k) {
    char c = lower(h[k]);
    if (c >= '0' && c <= '9') d[k] = c - '0';
    else if (c >= 'a' && c <= 'f') d[k] = c - 'a' + 10;
    else return false;
  }
  float ch[4] = {1, 1, 1, 1};
  if (h.size() <= 4) {
    // Multiplying by 17 repeats the digit: 8 becomes 136, the same as 88 in the long form. Without
    // alpha digits ch[3] stays 1.
    for (size_t k = 0; k < h.size(); ++k) ch[k] = float(d[k] * 17) / 255.0f;
  } else {
    for (size_t k = 0; k < h.size() / 2; ++k) ch[k] = float(d[2 * k] * 16 + d[2 * k + 1]) / 255.0f;
  }
  out = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

std::string plain_text(std::string_view text, bool rich) {
  Parser p{text, rich};
  p.run();
  std::string out;
  for (const Item& it : p.items) append_utf8(out, it.cp);
  return out;
}

int TextLayout::link_at(float x, float y) const {
  for (size_t i = 0; i < links.size(); ++i)
    for (const TextBox& b : links[i].boxes)
      if (b.contains(x, y)) return int(i);
  return -1;
}

TextLayout lay_out(const Font& font, std::string_view text, const TextStyle& style) {
  TextLayout out;
  out.ascender = font.ascender();
  out.line_height = font.line_height();
  if (text.size() > kMaxShownTextBytes) {
    size_t cut = kMaxShownTextBytes;
    // Steps back over continuation bytes so that no character is split. A UTF-8 character has at
    // most three of them, which bounds the loop on malformed text.
    for (int k = 0; k < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++k) --cut;
    text = text.substr(0, cut);
    out.cut = true;
  }
  Parser p{text, style.rich};
  p.run();
  const std::vector<Item>& items = p.items;
  std::vector<float> adv(items.size());
  const float space = font.advance(U' ');
  for (size_t k = 0; k < items.size(); ++k) {
    char32_t c = items[k].cp;
    adv[k] = c == U'\n' ? 0 : c == U'\t' ? 4 * space : font.advance(c);
  }
  const bool wrap = style.wrap && std::isfinite(style.box_width) && style.box_width > 0;
  // The small slack keeps rounding in the summed advances from breaking a line that fits exactly.
  const float limit = style.box_width + 1e-4f;

  // Emits items [a, b) as one line.
  auto emit = [&](size_t a, size_t b) {
    LaidLine line;
    line.first = uint32_t(out.glyphs.size());
    float x = 0, width = 0;
    for (size_t k = a; k < b; ++k) {
      if (items[k].cp == U'\n') continue;
      out.glyphs.push_back({items[k].cp, x, adv[k], items[k].marked, items[k].color});
      x += adv[k];
      // Width stops at the last character that is not a space, so trailing spaces do not shift
      // centred or right-aligned lines.
      if (!is_space(items[k].cp)) width = x;
    }
    line.count = uint32_t(out.glyphs.size()) - line.first;
    line.width = width;
    float room = std::isfinite(style.box_width) ? style.box_width : 0;
    // In a box of 10, a line of width 4 starts at 6 when right-aligned and at 3 when centred. A
    // line wider than the box gets a negative x in both cases.
    line.x = style.align == Align::Left ? 0 : style.align == Align::Right ? room - width : (room - width) / 2;
    for (uint32_t g = line.first; g < line.first + line.count; ++g) out.glyphs[g].x += line.x;
    out.lines.push_back(line);
    // Link boxes on this line.
    const float y0 = float(out.lines.size() - 1) * out.line_height, y1 = y0 + out.line_height;
    // gi follows the glyphs just pushed, so this loop must skip newlines exactly as the first one
    // does.
    size_t gi = line.first;
    for (size_t k = a; k < b; ++k) {
      if (items[k].cp == U'\n') continue;
      const LaidGlyph& g = out.glyphs[gi++];
      if (items[k].link < 0) continue;
      auto& boxes = p.links[size_t(items[k].link)].boxes;
      // y0 is the same value for the whole line, so a differing y0 means the link has reached a
      // new line and needs a new box; otherwise the last box is stretched.
      if (boxes.empty() || boxes.back().y0 != y0) boxes.push_back({g.x, y0, g.x + g.advance, y1});
      else boxes.back().x1 = g.x + g.advance;
    }
  };

  // brk is the first space after the latest word on this line, or SIZE_MAX if there is none to
  // break at.
  size_t line_start = 0, word_start = 0, brk = SIZE_MAX;
  float x = 0, x_word = 0;  // the line's width so far; the current word's
  for (size_t i = 0; i < items.size(); ++i) {
    const char32_t c = items[i].cp;
    if (c == U'\n') {
      emit(line_start, i + 1);
      line_start = word_start = i + 1;
      brk = SIZE_MAX;
      x = x_word = 0;
      continue;
    }
    if (is_space(c)) {
      // Spaces at the start of a line are no break point, and a space itself never triggers a
      // break; it may run past the box.
      if (i > line_start && !is_space(items[i - 1].cp)) brk = i;
      x += adv[i];
      continue;
    }
    if (i > line_start && is_space(items[i - 1].cp)) {
      word_start = i;
      x_word = 0;
    }
    if (wrap && i > line_start && x + adv[i] > limit) {
      // The spaces from brk up to word_start land on neither line. With a box of 5 and advances of
      // 1, "abc def" overflows at 'e': "abc" is emitted and the new line starts at 'd' with x = 1.
      if (brk != SIZE_MAX && word_start > brk) {  // at the last space
        emit(line_start, brk);
        line_start = word_start;
        x = x_word;
      }
      // Tested again because the word moved to its own line may still not fit. Requiring i >
      // line_start leaves at least one character per line, so a box narrower than a glyph still
      // makes progress.
      if (i > line_start && x + adv[i] > limit) {  // a word wider than the box
        emit(line_start, i);
        line_start = word_start = i;
        x = x_word = 0;
      }
      brk = SIZE_MAX;
    }
    x += adv[i];
    x_word += adv[i];
  }
  // What follows the last break; after a final newline, an empty line.
  if (!items.empty()) emit(line_start, items.size());
  // Moved only after the last emit, which still writes boxes through p.links. A link with no
  // visible characters stays in the list without boxes.
  out.links = std::move(p.links);
  return out;
}

}  // namespace taman

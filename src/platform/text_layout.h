#pragma once
// Text layout shared by every backend: lines broken at the box's width,
// aligned, and for rich text the colour and link markup, with the boxes of
// each link for hit tests. Everything is in em (multiples of the font size),
// x to the right from the box's left edge, y down from the top of the text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "math.h"
#include "reflect.h"

namespace taman {

class Font;

enum class Align { Left = 0, Center = 1, Right = 2 };
std::span<const EnumName> enum_names(Align);

// Labels lay out and draw at most this many bytes of their text (cut at a
// character boundary); the rest is kept, compared and saved, but not shown.
inline constexpr size_t kMaxShownTextBytes = 65536;

struct TextStyle {
  float box_width = 0;  // em; lines are aligned within it
  bool wrap = true;     // break lines that are wider than the box
  Align align = Align::Center;
  bool rich = false;    // read <color=..> and <link=..> markup
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct LaidGlyph {
  char32_t cp;
  float x;        // pen position from the box's left edge
  float advance;
  bool marked;  // coloured by markup: `color` (its alpha times the label's); else the label's colour
  Color color;
};

struct LaidLine {
  float x = 0;      // where the line starts (alignment)
  float width = 0;  // without trailing spaces
  uint32_t first = 0, count = 0;  // glyphs; their x already includes the line's x
};

struct TextBox {
  float x0, y0, x1, y1;
  bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct TextLink {
  std::string id;    // the identifier in the markup (the address a link opens)
  std::string text;  // the visible text between the tags, markup removed
  std::vector<TextBox> boxes;  // one per line the link is laid out on
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  std::vector<LaidLine> lines;
  std::vector<TextLink> links;  // in the order of the text
  float ascender = 0.8f, line_height = 1.2f;
  bool cut = false;  // the text was longer than kMaxShownTextBytes
  // The height of all lines; the text is centred vertically in its box.
  float height() const { return float(lines.size()) * line_height; }
  // The index of the first link with a box containing the point, or -1.
  int link_at(float x, float y) const;
};

// Lays text out with the font's advances (no kerning, no hinting).
TextLayout lay_out(const Font& font, std::string_view text, const TextStyle& style);

// The text as drawn: markup removed, invalid UTF-8 replaced.
std::string plain_text(std::string_view text, bool rich = true);

// A colour value of the markup: #RGB, #RGBA, #RRGGBB, #RRGGBBAA or one of the
// names black, blue, green, orange, purple, red, white, yellow (any case).
bool parse_markup_color(std::string_view v, Color& out);

}  // namespace taman

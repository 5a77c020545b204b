// Text layout from the font's metrics: line breaks, alignment, the colour and
// link markup, link hit tests through a label, and the bound on shown text.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/font.h"
#include "platform/text_layout.h"
#include "platform/ui.h"

namespace taman::test {
namespace {

// Checks text layout, markup and link hit tests against the metrics of one real font, so expected
// positions follow the font and not fixed numbers. Box widths and hit points are built with
// width_of(), and lines_of() turns a layout back into strings to compare. The later tests load
// scenes through the harness and ask labels the same questions in world units. The font is opened
// once, on the first call, and shared by the tests that ask for it.
const Font& dejavu() {
  static std::unique_ptr<Font> f = [] {
    // A font that fails to open is reported in the first test that asks for it, since this
    // initialiser runs once. The fallback keeps the reference valid, so the remaining tests fail
    // on their expectations instead of on a null pointer.
    std::string err;
    auto font = Font::open(app_font_path("."), err);
    EXPECT_TRUE(font) << err;
    return font ? std::move(font) : Font::fallback();
  }();
  return *f;
}

// Adds up the advances byte by byte, so it holds for ASCII text only. The result is in ems; a test
// with a font size multiplies it by that size.
float width_of(std::string_view s) {
  float w = 0;
  for (char c : s) w += dejavu().advance(char32_t(c));
  return w;
}

// The lines of a layout as strings.
std::vector<std::string> lines_of(const TextLayout& l) {
  // A line owns the glyphs from first up to, not including, first + count. Code points are
  // narrowed to char, so this too is for ASCII layouts.
  std::vector<std::string> out;
  for (const LaidLine& line : l.lines) {
    std::string s;
    for (uint32_t g = line.first; g < line.first + line.count; ++g) s += char(l.glyphs[g].cp);
    out.push_back(s);
  }
  return out;
}

TEST(TextLayout, LinesBreakAtSpacesWithinTheBox) {
  const float hello_world = width_of("hello world");
  struct Case {
    const char* text;
    float box;
    bool wrap;
    std::vector<std::string> lines;
  };
  // The first two rows pin the limit: a box exactly as wide as the text keeps one line, and 0.01
  // less moves "world" down. In the third row the box has room for "hello", two spaces and "w",
  // yet the whole word moves and none of the three spaces shows up on either line.
  const Case cases[] = {
      {"hello world", hello_world, true, {"hello world"}},
      {"hello world", hello_world - 0.01f, true, {"hello", "world"}},
      {"hello   world", width_of("hello  w"), true, {"hello", "world"}},  // spaces at a break are dropped
      {"hello world", 1, false, {"hello world"}},                        // no wrapping: one line
      {"hello world", 0, true, {"hello world"}},                         // no width: nothing to wrap at
      {"abcdefgh", width_of("abc"), true, {"abc", "def", "gh"}},        // a word wider than the box
      {"a\nb\n", 100, true, {"a\n", "b\n", ""}},                         // newlines; a final one opens a line
      {"  indented", 100, true, {"  indented"}},
      {"one two three four", width_of("one two"), true, {"one two", "three", "four"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout l = lay_out(dejavu(), c.text, {c.box, c.wrap, Align::Left, false});
    std::vector<std::string> got = lines_of(l);
    // Newlines are taken out of both sides, so the test leaves open whether a line's glyphs
    // include its newline. The number of lines still counts: "a\nb\n" must give three, the last
    // one empty, and a height of three line heights.
    for (std::string& s : got) s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    std::vector<std::string> want = c.lines;
    for (std::string& s : want) s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    EXPECT_EQ(got, want);
    EXPECT_FLOAT_EQ(l.height(), float(want.size()) * dejavu().line_height());
  }
}

TEST(TextLayout, AlignmentPlacesEachLineInTheBoxIgnoringTrailingSpaces) {
  const float box = 10;
  for (Align a : {Align::Left, Align::Center, Align::Right}) {
    // The first line ends in two spaces that must not count: its width is that of "ab", so right
    // alignment puts the "b", not a space, at the box edge.
    TextLayout l = lay_out(dejavu(), "ab  \nabcd", {box, true, a, false});
    ASSERT_EQ(l.lines.size(), 2u);
    for (const LaidLine& line : l.lines) {
      float gap_left = line.x, gap_right = box - line.x - line.width;
      if (a == Align::Left) {
        EXPECT_FLOAT_EQ(gap_left, 0);
      } else if (a == Align::Right) {
        EXPECT_NEAR(gap_right, 0, 1e-5);
      } else {
        EXPECT_NEAR(gap_left, gap_right, 1e-5);
      }
      // Glyph positions are in box coordinates, already shifted by the alignment, not relative to
      // their line.
      EXPECT_FLOAT_EQ(l.glyphs[line.first].x, line.x);
    }
    EXPECT_FLOAT_EQ(l.lines[0].width, width_of("ab"));
  }
}

TEST(TextLayout, MarkupIsReadOnlyWhenWellFormed) {
  struct Case {
    const char* text;
    const char* plain;
  };
  // The accepted forms are covered here: tag names in any case, colours by name or with 3, 6 or 8
  // hex digits, and values in double quotes, single quotes or none. The byte 0xff is not valid
  // UTF-8 and comes out as U+FFFD, three bytes long.
  const Case cases[] = {
      {"<color=red>merah</color> biru", "merah biru"},
      {"<COLOR=#FF000080>a</Color>b", "ab"},
      {"<color=\"#0f0\">a</color>", "a"},
      {"<color=nope>a</color>", "<color=nope>a"},  // an unknown colour stays text; a stray close is dropped
      {"<b>bold</b>", "<b>bold</b>"},              // other tags are text
      {"<link=\"https://a.example\">situs</link>!", "situs!"},
      {"<link='x'>a</link><link=y>b</link>", "ab"},
      {"<link=\"open", "<link=\"open"},
      {"a < b > c", "a < b > c"},
      {"bad \xff byte", "bad \xef\xbf\xbd byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_text(c.text), c.plain) << c.text;
  EXPECT_EQ(plain_text("<color=red>x</color>", false), "<color=red>x</color>");

  // Colours nest: closing the blue returns to the red around it, so "d" is red again, and "e"
  // after the last close is unmarked. The red channel tells the two colours apart, 1 for red and 0
  // for blue; its entries for unmarked glyphs are not looked at.
  TextLayout l = lay_out(dejavu(), "a<color=#ff0000>b<color=blue>c</color>d</color>e", {100, true, Align::Left, true});
  ASSERT_EQ(l.glyphs.size(), 5u);
  const bool marked[] = {false, true, true, true, false};
  const float red[] = {0, 1, 0, 1, 0};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(l.glyphs[i].marked, marked[i]) << i;
    if (marked[i]) {
      EXPECT_FLOAT_EQ(l.glyphs[i].color.r, red[i]) << i;
    }
  }
}

TEST(TextLayout, LinksKeepTheirIdTextAndABoxPerLine) {
  const char* text = "Buka <link=\"https://a.example\">situs kami</link> atau <link=\"mailto:x@y.example\"><color=red>surat</color></link>";
  // The box is as wide as "Buka situs", which forces the break inside the first link.
  TextLayout l = lay_out(dejavu(), text, {width_of("Buka situs"), true, Align::Left, true});
  ASSERT_EQ(l.links.size(), 2u);
  EXPECT_EQ(l.links[0].id, "https://a.example");
  EXPECT_EQ(l.links[0].text, "situs kami");
  EXPECT_EQ(l.links[1].id, "mailto:x@y.example");
  EXPECT_EQ(l.links[1].text, "surat");  // visible text: markup removed
  EXPECT_EQ(lines_of(l), (std::vector<std::string>{"Buka situs", "kami atau", "surat"}));
  // "situs kami" is split over two lines: two boxes, hit on both, not between.
  ASSERT_EQ(l.links[0].boxes.size(), 2u);
  // y runs down from the top of the text, so half a line height is the middle of the first line,
  // 1.5 of the second and 2.5 of the third.
  const float lh = l.line_height;
  const float situs = width_of("Buka ") + width_of("situs") / 2;
  EXPECT_EQ(l.link_at(situs, lh / 2), 0);
  EXPECT_EQ(l.link_at(width_of("kami") / 2, lh * 1.5f), 0);
  EXPECT_EQ(l.link_at(width_of("Buka") / 2, lh / 2), -1);  // plain text
  EXPECT_EQ(l.link_at(width_of("kami atau") - 0.1f, lh * 1.5f), -1);
  EXPECT_EQ(l.link_at(0.2f, lh * 2.5f), 1);
  EXPECT_EQ(l.link_at(0.2f, lh * 3.5f), -1);  // below the text
}

TEST(TextLayout, OnlyTheFirstShownBytesAreLaidOut) {
  // A multi-byte character across the limit is left out whole.
  std::string text(kMaxShownTextBytes - 1, 'a');
  // The two bytes of this character fall on either side of the limit: the first is the last byte
  // allowed, the second is one too many. That leaves the limit minus one glyphs, all "a".
  text += "\xc3\xa9";
  text += std::string(8 << 20, 'b');
  TextLayout l = lay_out(dejavu(), text, {20, true, Align::Left, true});
  EXPECT_TRUE(l.cut);
  EXPECT_EQ(l.glyphs.size(), kMaxShownTextBytes - 1);
  EXPECT_EQ(l.glyphs.back().cp, U'a');
  // Markup that never closes cannot make the scan quadratic or read past the end.
  std::string tags;
  while (tags.size() < kMaxShownTextBytes) tags += "<link=\"<color=";
  EXPECT_EQ(lay_out(dejavu(), tags, {20, true, Align::Left, true}).links.size(), 0u);
}

// Rich is scaled by 2 and placed off the origin, so a hit test that skips the scale or the
// position misses. Plain holds link markup in a label that does not read it.
const char* kRichScene = R"({"objects": [
  {"name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5}]},
  {"name": "Rich", "position": [1, 2, 0], "scale": [2, 2, 1], "components": [{"type": "rich_text_label",
    "width": 4, "height": 2, "font_size": 0.25, "align": "left",
    "text": "Lihat <link=\"https://a.example\">situs</link> ini"}]},
  {"name": "Plain", "components": [{"type": "text_label", "width": 20, "text": "<link=\"x\">a</link>"}]}
]})";

TEST(RichTextLabel, LinkAtTakesWorldPointsThroughTheObjectsPlaceAndScale) {
  Harness h(kRichScene);
  h.start();
  auto* r = h.find("Rich")->get<RichTextLabel>();
  ASSERT_EQ(r->link_count(), 1u);
  EXPECT_EQ(r->link_text(0), "situs");
  EXPECT_EQ(r->link_id(0), "https://a.example");
  // Indexes outside the list, past the end or negative, give an empty string.
  EXPECT_EQ(r->link_text(1), "");
  EXPECT_EQ(r->link_id(-1), "");
  // The box is 8 wide in the world, its left edge at x = -3; an em is 0.5; one
  // line, centred vertically on y = 2.
  const float em = 0.5f, left = -3;
  const float mid = left + (width_of("Lihat ") + width_of("situs") / 2) * em;
  // The point's z is 5 while the label is at 0: depth plays no part in the hit test.
  EXPECT_EQ(r->link_at({mid, 2, 5}), 0);
  // Half a line height reaches the top of the line, so 0.55 is just above it.
  EXPECT_EQ(r->link_at({mid, 2 + 0.55f * em * dejavu().line_height(), 0}), -1);  // above the line
  EXPECT_EQ(r->link_at({left + width_of("Li") * em, 2, 0}), -1);
  // A text set later is laid out anew.
  r->set_text("<link=\"b\">situs</link>");
  // "situs" now starts at the left edge, so the old point, which lay behind "Lihat ", is past the
  // end of the text.
  EXPECT_EQ(r->link_at({mid, 2, 0}), -1);
  EXPECT_EQ(r->link_at({left + width_of("si") * em, 2, 0}), 0);
  EXPECT_EQ(r->link_id(0), "b");
  // A plain text label shows markup as it is.
  EXPECT_EQ(lines_of(h.find("Plain")->get<TextLabel>()->layout()), (std::vector<std::string>{"<link=\"x\">a</link>"}));
}

TEST(TextLimits, LongTextsAreWarnedAboutAndStillLoad) {
  // One byte over the limit is the smallest text that must warn. The expected messages spell out
  // 65536, so changing the limit means changing them too.
  std::string big(kMaxShownTextBytes + 1, 'x');
  std::string scene = R"({"objects": [{"name": "Long", "components": [{"type": "text_label", "text": ")" + big +
                      R"("}, {"type": "text_input", "placeholder": ")" + big + R"("}]}]})";
  Harness h(scene);
  SceneBuild b = build_scene(*h.world, scene, "t.json", true);
  EXPECT_TRUE(b.errors.empty());
  const std::string tail = "the text is 65537 bytes long; only its first 65536 bytes are shown";
  EXPECT_EQ(b.warnings, (std::vector<std::string>{
                            "t.json: /objects/0/components/0/text: object \"Long\", component text_label, field text: warning: " + tail,
                            "t.json: /objects/0/components/1/placeholder: object \"Long\", component text_input, field placeholder: warning: " + tail}));
  // This build served to read the warnings; its objects are discarded before start() loads the
  // scene, which then logs one line for each of the two long fields.
  discard_scene(*h.world, b.roots);
  h.start();
  EXPECT_EQ(h.world->scene_name(), "s");
  EXPECT_EQ(h.log_lines().size(), 2u);
  // The component keeps the full text; the limit applies to what is shown.
  EXPECT_EQ(h.find("Long")->get<TextLabel>()->text.size(), big.size());
}

TEST(TextLimits, WithoutAFontTextStillLaysOutWithFixedWidths) {
  auto f = Font::fallback();
  EXPECT_FALSE(f->has_glyphs());
  TextLayout l = lay_out(*f, "<link=a>ab</link> cd", {1.2f, true, Align::Left, true});
  EXPECT_EQ(lines_of(l), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(l.link_at(0.6f, 0.5f), 0);
  std::string err;
  // Neither path is a font. /dev/zero never ends, so it has to be refused by its kind and not by
  // reading it; err holds the reason from this second call.
  EXPECT_FALSE(Font::open("/etc/passwd", err));
  EXPECT_FALSE(Font::open("/dev/zero", err));
  EXPECT_EQ(err, "not a regular file");
}

}  // namespace
}  // namespace taman::test

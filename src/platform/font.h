#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// The app's font: metrics for laying text out and glyph pictures for drawing
// it, read with FreeType. Metrics are unhinted and in em (multiples of the
// font size), so a layout is the same at every size, headless and in a window.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace taman {

// A font file larger than this is refused.
inline constexpr size_t kMaxFontBytes = 32u << 20;
// The font text is drawn with when the app has none of its own (or cannot use it).
inline constexpr const char* kSystemFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One glyph's coverage picture at a pixel size.
struct GlyphBitmap {
  int width = 0, height = 0;   // pixels
  int left = 0, top = 0;       // from the pen on the baseline to the picture's top left (top: pixels up)
  std::vector<uint8_t> alpha;  // width * height coverage values, rows from the top
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads a TrueType or OpenType file (a regular file of at most
  // kMaxFontBytes). Null, with the reason in `error`, when it cannot.
  static std::unique_ptr<Font> open(const std::string& path, std::string& error);
  // The app's font (app_font_file), read through the app folder's door
  // (platform/files.h); DejaVu Sans when the app has none.
  static std::unique_ptr<Font> open_app(const std::string& app_dir, std::string& error);
  // Fixed metrics (every character 0.55 em wide) and no pictures, for when no
  // font file can be read: text still lays out and links still hit.
  static std::unique_ptr<Font> fallback();

  bool has_glyphs() const { return face_ != nullptr; }
  const std::string& path() const { return path_; }
  float ascender() const { return ascender_; }      // em above the baseline
  float descender() const { return descender_; }    // em below the baseline (positive)
  float line_height() const { return line_height_; }  // em from one baseline to the next
  // The horizontal advance of a code point in em; 0 for one the font lacks
  // that has no replacement glyph either.
  float advance(char32_t cp) const;
  // The glyph's picture at `px` pixels per em (1..512); false if it has none.
  bool raster(char32_t cp, int px, GlyphBitmap& out) const;

 private:
  Font() = default;
  static std::unique_ptr<Font> from_bytes(std::string bytes, const std::string& path, std::string& error);
  struct Face;
  std::unique_ptr<Face> face_;
  std::string path_;
  float ascender_ = 0.8f, descender_ = 0.2f, line_height_ = 1.2f;
  std::array<float, 128> ascii_{};  // advances of ASCII, filled when opened
  mutable std::unordered_map<char32_t, float> advances_;
};

// The font an app draws with: "fonts/NAME", the first *.ttf or *.otf of its
// fonts folder by name, or "" when it has none. It must be a regular file
// inside the app folder (links resolved); one that is not cannot be used,
// which `taman check` says, and text is drawn with the system font.
std::string app_font_file(const std::string& app_dir);
// The path of app_font_file, or DejaVu Sans's when the app has none.
std::string app_font_path(const std::string& app_dir);

}  // namespace taman

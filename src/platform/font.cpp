/*
 * Loads a font through FreeType and serves its metrics in em and its glyph pictures in pixels. The
 * open functions read the file's bytes and pass them to from_bytes, which builds the FreeType face
 * and fills the ASCII advances; advance and raster then query that face. Both are const but change
 * the shared glyph slot or caches, so calls on one Font must not overlap between threads.
 */
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>

#include "files.h"

namespace taman {

namespace fs = std::filesystem;

// Owns the FreeType objects together with the buffer they read. The destructor body runs before
// `bytes` is freed, and the face must go before its library.
struct Font::Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  std::string bytes;  // FreeType reads the file from here
  int size_px = 0;                   // the pixel size last set on the face
  ~Face() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

// Defined here because destroying face_ needs the complete Face type, which the header only
// declares.
Font::~Font() = default;

std::unique_ptr<Font> Font::fallback() {
  std::unique_ptr<Font> f(new Font());
  // face_ stays null, so advance returns this same width beyond ASCII and raster returns false.
  f->ascii_.fill(0.55f);
  return f;
}

namespace {

// "the font is not a regular file" -> "not a regular file", for "cannot use the app's font: ...".
std::string font_problem(const std::string& problem) {
  const std::string the = "the font ";
  if (problem.rfind("cannot read", 0) == 0) return "cannot be read";
  std::string p = problem.rfind(the, 0) == 0 ? problem.substr(the.size()) : problem;
  return p.rfind("is ", 0) == 0 ? p.substr(3) : p;
}

}  // namespace

std::unique_ptr<Font> Font::open(const std::string& path, std::string& error) {
  std::string bytes, problem;
  if (!read_regular_file(path, kMaxFontBytes, "font", bytes, problem)) return error = font_problem(problem), nullptr;
  return from_bytes(std::move(bytes), path, error);
}

std::unique_ptr<Font> Font::open_app(const std::string& app_dir, std::string& error) {
  const std::string rel = app_font_file(app_dir);
  // The system font lies outside the app folder, so it is opened by plain path.
  if (rel.empty()) return open(app_font_path(app_dir), error);
  std::string bytes, problem;
  if (!read_app_file(app_dir, rel, kMaxFontBytes, "font", bytes, problem)) return error = font_problem(problem), nullptr;
  return from_bytes(std::move(bytes), (fs::path(app_dir) / rel).string(), error);
}

std::unique_ptr<Font> Font::from_bytes(std::string bytes, const std::string& path, std::string& error) {
  auto face = std::make_unique<Face>();
  // FreeType does not copy the buffer, so the bytes must reach their final place before the face
  // is made. Moving the unique_ptr later leaves them where they are.
  face->bytes = std::move(bytes);
  const size_t size = face->bytes.size();
  if (FT_Init_FreeType(&face->lib) != 0) {
    error = "the font engine did not start";
    return nullptr;
  }
  if (FT_New_Memory_Face(face->lib, reinterpret_cast<const FT_Byte*>(face->bytes.data()), FT_Long(size), 0, &face->face) != 0 ||
      !FT_IS_SCALABLE(face->face) || face->face->units_per_EM == 0) {
    error = "not a scalable font";
    return nullptr;
  }
  FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
  std::unique_ptr<Font> f(new Font());
  const float em = float(face->face->units_per_EM);
  f->ascender_ = float(face->face->ascender) / em;
  // FreeType gives the descender as negative below the baseline: -512 with 2048 units per em
  // becomes 0.25.
  f->descender_ = -float(face->face->descender) / em;
  // Never less than ascender plus descender, so neighbouring lines do not overlap.
  f->line_height_ = std::max(float(face->face->height) / em, f->ascender_ + f->descender_);
  if (!(f->line_height_ > 0)) f->line_height_ = 1.2f;
  f->face_ = std::move(face);
  f->path_ = path;
  for (char32_t c = 0; c < 128; ++c) {
    // A negative entry makes advance skip the table and ask the font; the initial 0 would be taken
    // for a known width. face_ must be set by now, or the result would be 0.55.
    f->ascii_[c] = -1;
    f->ascii_[c] = f->advance(c);
  }
  return f;
}

float Font::advance(char32_t cp) const {
  if (cp < 128 && ascii_[cp] >= 0) return ascii_[cp];
  if (!face_) return 0.55f;
  auto it = advances_.find(cp);
  if (it != advances_.end()) return it->second;
  FT_Face fc = face_->face;
  // A code point the font lacks takes the font's own missing-glyph box (index 0).
  FT_UInt gi = FT_Get_Char_Index(fc, FT_ULong(cp));
  float adv = 0;
  // Unscaled loading gives font units whatever pixel size raster last set: 1024 of 2048 units is
  // 0.5 em.
  if (FT_Load_Glyph(fc, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) == 0)
    adv = float(fc->glyph->advance.x) / float(fc->units_per_EM);
  if (!(adv >= 0) || adv > 64) adv = 0;  // a broken font's advance
  // Bounds the cache; once it is full, further code points are measured on each call.
  if (advances_.size() < 65536) advances_.emplace(cp, adv);
  return adv;
}

bool Font::raster(char32_t cp, int px, GlyphBitmap& out) const {
  out = {};
  if (!face_ || px < 1 || px > 512) return false;
  FT_Face fc = face_->face;
  if (face_->size_px != px) {
    if (FT_Set_Pixel_Sizes(fc, 0, FT_UInt(px)) != 0) return false;
    face_->size_px = px;
  }
  FT_UInt gi = FT_Get_Char_Index(fc, FT_ULong(cp));
  if (FT_Load_Glyph(fc, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
  const FT_Bitmap& b = fc->glyph->bitmap;
  // A blank glyph such as a space ends here, with `out` still empty.
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) return false;
  out.width = int(b.width);
  out.height = int(b.rows);
  out.left = fc->glyph->bitmap_left;
  out.top = fc->glyph->bitmap_top;
  out.alpha.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    // Rows in FreeType's buffer are `pitch` bytes apart, which can exceed the width, so they are
    // copied one by one into the packed picture.
    const unsigned char* row = b.buffer + ptrdiff_t(y) * b.pitch;
    std::copy(row, row + out.width, out.alpha.begin() + ptrdiff_t(y) * out.width);
  }
  return true;
}

std::string app_font_file(const std::string& app_dir) {
  std::error_code ec;
  std::vector<std::string> found;
  // With `ec`, a missing fonts folder yields no entries instead of an exception.
  for (const auto& e : fs::directory_iterator(fs::path(app_dir) / "fonts", ec)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".ttf" || ext == ".otf") found.push_back("fonts/" + e.path().filename().string());
  }
  // Directory order is unspecified; sorting makes the choice repeatable. The order is by byte, so
  // "B.ttf" comes before "a.ttf".
  std::sort(found.begin(), found.end());
  return found.empty() ? std::string() : found.front();
}

std::string app_font_path(const std::string& app_dir) {
  const std::string rel = app_font_file(app_dir);
  return rel.empty() ? std::string(kSystemFontPath) : (fs::path(app_dir) / rel).string();
}

}  // namespace taman

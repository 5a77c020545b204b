/*
 * Turns the name a scene gives a media file into that file's bytes, and tells whether the bytes
 * have the structure of a known picture or sound format. A read checks the name as text, then that
 * the file exists, then loads it under a size limit. Probing works on the loaded bytes: the kind
 * and the leading bytes choose the PNG, WAV or Ogg check, which walks the headers without decoding
 * samples. Reads and probes return false with a reason in `problem`; a probe's reason is a phrase
 * without a subject, and check_media_file puts the path before it.
 */
#include "media_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "budgets.h"
#include "files.h"
#include "escape.h"
#include "suggest.h"

namespace taman {

// Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes. A NUL is
// refused because the path is later used as a C string, which would end there and name another
// file than the one checked. The last part sets i to one past the size, which ends the loop.
bool safe_media_name(const std::string& f) {
  if (f.empty() || f[0] == '/' || f.find('\\') != std::string::npos || f.find('\0') != std::string::npos) return false;
  size_t i = 0;
  while (i <= f.size()) {
    size_t j = f.find('/', i);
    if (j == std::string::npos) j = f.size();
    if (j - i == 2 && f.compare(i, 2, "..") == 0) return false;
    i = j + 1;
  }
  return true;
}

namespace {
// " (did you mean \"apple.png\"?)" for a name missing from `dir`: the nearest
// of the files there (links not followed, the first few thousand looked at).
std::string nearest_file(const std::string& dir, const std::string& name) {
  namespace fs = std::filesystem;
  // The views given to did_you_mean point into these strings, so the vector has to live until that
  // call returns.
  std::vector<std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
  // Folders and links count towards the 4096 entries too. If the folder cannot be opened, ec is
  // set at once and the list stays empty.
  for (size_t seen = 0; !ec && it != end && seen < 4096; it.increment(ec), ++seen)
    if (it->is_regular_file(ec) && !it->is_symlink(ec))
      files.push_back(it->path().lexically_relative(dir).generic_string());
  // Directory iteration has no specified order; sorting gives did_you_mean its candidates in a
  // fixed one.
  std::sort(files.begin(), files.end());
  return did_you_mean(name, std::vector<std::string_view>(files.begin(), files.end()));
}
}  // namespace

bool read_media_file(const std::string& app_dir, TextKind kind, const std::string& name, std::string& data,
                     std::string& problem) {
  // The folder is null for a kind that names no file. The empty string only keeps the join valid:
  // read_media_file_in refuses such a kind before it uses the path.
  const char* folder = text_kind_folder(kind);
  return read_media_file_in(app_dir + "/" + (folder ? folder : ""), kind, name, data, problem);
}

bool read_media_file_in(const std::string& dir, TextKind kind, const std::string& name, std::string& data,
                        std::string& problem) {
  const char* folder = text_kind_folder(kind);
  if (!folder) return problem = "names no file", false;
  // Used in messages only; the file itself is looked up under `dir`, which may be a longer path.
  const std::string rel = std::string(folder) + "/" + name;
  if (!safe_media_name(name)) {
    problem = quoted_value(name) + " is not a file name inside the app's " + folder + " folder";
    return false;
  }
  struct stat st {};
  // Asked before the read so that a missing file gets a suggestion of a near name; what goes wrong
  // later is worded by read_app_file.
  if (::stat((dir + "/" + name).c_str(), &st) != 0) {
    problem = printable(rel) + " does not exist" + nearest_file(dir, name);
    return false;
  }
  if (!read_app_file(dir, name, kMaxMediaFileBytes, "file", data, problem)) {
    problem = printable(rel) + ": " + problem;
    return false;
  }
  return true;
}

namespace {

// PNG stores numbers high byte first, RIFF and Ogg low byte first: the bytes 00 00 01 00 are 256
// here and 65536 in le32. Each byte is widened before the shift, as a plain int could overflow at
// 24 bits.
uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le32(const unsigned char* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[1] << 8 | p[0]); }

// The table holds the result of eight single-bit steps for each byte value and is built on the
// first call, so a chunk costs one lookup per byte. No bytes at all give 0.
uint32_t crc32(const unsigned char* p, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The chunks of a PNG, each with its checksum: IHDR first with a size and a
// known colour type, IDAT present, IEND last. The pixels are not inflated.
bool probe_png(const unsigned char* p, size_t n, std::string& problem) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < 8 || std::memcmp(p, sig, 8) != 0) return problem = "is not a PNG picture", false;
  size_t at = 8;
  bool first = true, idat = false;
  while (true) {
    // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. `at` cannot pass
    // n, because the length is checked against what is left before it is added, so the subtraction
    // does not wrap.
    if (n - at < 12) return problem = "is a PNG picture cut short", false;
    const uint32_t len = be32(p + at);
    if (len > n - at - 12) return problem = "is a PNG picture cut short", false;
    const unsigned char* type = p + at + 4;
    // The checksum covers the type and the data but not the length, hence len + 4 bytes from the
    // type on.
    if (crc32(type, size_t(len) + 4) != be32(type + 4 + len))
      return problem = "is a damaged PNG picture (a chunk's checksum is wrong)", false;
    if (first) {
      if (std::memcmp(type, "IHDR", 4) != 0 || len != 13) return problem = "is a PNG picture without its header", false;
      const unsigned char* h = type + 4;
      const uint32_t w = be32(h), ht = be32(h + 4);
      const unsigned depth = h[8], colour = h[9];
      if (w == 0 || ht == 0 || w > 0x7FFFFFFF || ht > 0x7FFFFFFF) return problem = "is a PNG picture of no size", false;
      if (!picture_fits(w, ht, problem)) return false;  // read from the header, before anything is decoded
      if (colour != 0 && colour != 2 && colour != 3 && colour != 4 && colour != 6)
        return problem = "is a PNG picture of an unknown colour type", false;
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return problem = "is a PNG picture of an unknown bit depth", false;
      first = false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idat = true;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      // Success is reported at IEND, so bytes after that chunk are not looked at.
      if (!idat) return problem = "is a PNG picture without pixels", false;
      return true;
    }
    // Chunks of other types are stepped over once their checksum holds. Each step is at least 12
    // bytes, so the loop comes to an end.
    at += size_t(len) + 12;
  }
}

// RIFF WAVE: a "fmt " chunk of PCM or float samples and a "data" chunk.
bool probe_wav(const unsigned char* p, size_t n, std::string& problem) {
  // Skips "RIFF", the size and "WAVE"; the caller has made sure that these 12 bytes are there.
  size_t at = 12;
  bool fmt = false;
  // The padding below can put `at` one past the end, where n - at would wrap to a huge value; `at
  // <= n` has to be tested first.
  while (at <= n && n - at >= 8) {
    const uint32_t len = le32(p + at + 4);
    const unsigned char* id = p + at;
    const unsigned char* body = p + at + 8;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      // The fields read below reach up to byte 16 of the body, so a shorter chunk is refused
      // before they are touched.
      if (len < 16 || len > n - at - 8) return problem = "is a WAV sound cut short", false;
      const uint16_t format = le16(body), channels = le16(body + 2), bits = le16(body + 14);
      const uint32_t rate = le32(body + 4);
      if (format != 1 && format != 3 && format != 0xFFFE)
        return problem = "is a WAV sound in a compressed format the players do not read", false;
      if (channels == 0 || rate == 0 || bits == 0) return problem = "is a WAV sound with no channels, rate or sample size", false;
      fmt = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!fmt) return problem = "is a WAV sound without its format", false;
      return true;  // a data chunk longer than the file is played as far as it goes
    }
    if (len > n - at - 8) break;
    // RIFF pads chunks to an even length and leaves the pad byte out of len: 5 bytes of data
    // advance by 8 + 5 + 1 = 14.
    at += 8 + size_t(len) + (len & 1);
  }
  return problem = fmt ? "is a WAV sound without samples" : "is a WAV sound without its format", false;
}

// Ogg: the first page's capture pattern and the Vorbis identification header.
bool probe_ogg(const unsigned char* p, size_t n, std::string& problem) {
  // The caller has seen only 4 bytes, so the length test must come before p[4]. The fixed page
  // header is 27 bytes long.
  if (n < 27 || p[4] != 0) return problem = "is an Ogg file cut short", false;
  const size_t segs = p[26];
  if (n < 27 + segs) return problem = "is an Ogg file cut short", false;
  // The last header byte counts the entries of a one-byte-each segment table, and the first packet
  // follows it: with one segment it starts at byte 28.
  const unsigned char* pkt = p + 27 + segs;
  const size_t left = n - 27 - segs;
  if (left < 30 || pkt[0] != 1 || std::memcmp(pkt + 1, "vorbis", 6) != 0)
    return problem = "is an Ogg file without a Vorbis sound", false;
  if (pkt[11] == 0 || le32(pkt + 12) == 0) return problem = "is a Vorbis sound with no channels or rate", false;
  return true;
}

}  // namespace

// Kinds other than pictures and sounds pass without a look at their bytes.
bool probe_media(TextKind kind, const std::string& data, std::string& problem) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const size_t n = data.size();
  if (kind == TextKind::Image) return probe_png(p, n, problem);
  if (kind == TextKind::Sound) {
    if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0) return probe_wav(p, n, problem);
    if (n >= 4 && std::memcmp(p, "OggS", 4) == 0) return probe_ogg(p, n, problem);
    return problem = "is not a WAV or Ogg Vorbis sound", false;
  }
  return true;
}

bool check_media_file(const std::string& app_dir, TextKind kind, const std::string& name, std::string& problem) {
  std::string data;
  if (!read_media_file(app_dir, kind, name, data, problem)) return false;
  if (probe_media(kind, data, problem)) return true;
  // A failed read has already named the path, so only a probe's phrase gets it here, as in
  // "images/a.png is not a PNG picture". The folder is not null, since the read succeeded.
  problem = printable(std::string(text_kind_folder(kind)) + "/" + name) + " " + problem;
  return false;
}

}  // namespace taman

// The checks of the files a scene names: pictures, sounds, their names and
// the messages that name the path tried.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/media_files.h"

namespace taman::test {
namespace {

const std::string kDemo = std::string(TAMAN_SOURCE_DIR "/content/demo");

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every prefix of a good file is looked at without a read past its end (the
// sanitizer build sees one) and a picture cut anywhere is refused.
TEST(MediaProbe, CutFilesAreReadWithinTheirBoundsAndCutPicturesRefused) {
  struct Case {
    TextKind kind;
    const char* file;
  };
  for (const Case& c : {Case{TextKind::Image, "images/star.png"}, Case{TextKind::Sound, "sounds/tick.wav"},
                        Case{TextKind::Sound, "sounds/music.ogg"}}) {
    SCOPED_TRACE(c.file);
    const std::string whole = bytes_of(kDemo + "/" + c.file);
    ASSERT_GT(whole.size(), 100u);
    std::string why;
    EXPECT_TRUE(probe_media(c.kind, whole, why)) << why;
    for (size_t n = 0; n < whole.size(); n += (n < 200 ? 1 : 97)) {
      // Each cut is copied so that the sanitizer sees a read past it.
      const std::string cut = whole.substr(0, n);
      bool ok = probe_media(c.kind, cut, why);
      if (c.kind == TextKind::Image) { EXPECT_FALSE(ok) << n; }
    }
  }
}

TEST(MediaProbe, WhatIsWrongWithAFile) {
  const std::string png = bytes_of(kDemo + "/images/star.png");
  std::string damaged = png;
  damaged[png.size() / 2] ^= 0x5A;
  // An odd-length chunk whose pad byte is cut off: no format, and nothing read past the end.
  const std::string wav_odd("RIFF\x24\x00\x00\x00WAVEjunk\x01\x00\x00\x00x", 21);
  struct Case {
    const char* what;
    TextKind kind;
    std::string data;
    const char* says;  // empty: accepted
  };
  const Case cases[] = {
      {"damaged picture", TextKind::Image, damaged, "is a damaged PNG picture (a chunk's checksum is wrong)"},
      {"a JPEG named .png", TextKind::Image, std::string("\xFF\xD8\xFF\xE0", 4) + std::string(60, 'x'), "is not a PNG picture"},
      {"empty picture", TextKind::Image, "", "is not a PNG picture"},
      {"text as a sound", TextKind::Sound, "just words", "is not a WAV or Ogg Vorbis sound"},
      {"a WAV without its format", TextKind::Sound, wav_odd, "is a WAV sound without its format"},
      {"a WAV of compressed samples", TextKind::Sound,
       std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x55\x00\x01\x00\x44\xAC\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00"
                   "data\x00\x00\x00\x00", 44),
       "is a WAV sound in a compressed format the players do not read"},
      {"an Ogg file of something else", TextKind::Sound,
       std::string("OggS\x00\x02", 6) + std::string(20, '\0') + std::string("\x01\x1E", 2) + "\x80theora" + std::string(40, '\0'),
       "is an Ogg file without a Vorbis sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(probe_media(c.kind, c.data, why));
    EXPECT_EQ(why, c.says);
  }
}

TEST(MediaFiles, NamesInsideTheirFolderAndThePathTried) {
  std::string problem;
  EXPECT_TRUE(check_media_file(kDemo, TextKind::Image, "star.png", problem)) << problem;
  EXPECT_TRUE(check_media_file(kDemo, TextKind::Sound, "music.ogg", problem)) << problem;
  const std::pair<std::string, std::string> bad[] = {
      {"baskett.png", "images/baskett.png does not exist (did you mean \"basket.png\"?)"},
      {"../app.json", "\"../app.json\" is not a file name inside the app's images folder"},
      {"/etc/passwd", "\"/etc/passwd\" is not a file name inside the app's images folder"},
      {"a\\b.png", "\"a\\\\b.png\" is not a file name inside the app's images folder"},
      {"", "\"\" is not a file name inside the app's images folder"},
  };
  for (const auto& [name, says] : bad) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(check_media_file(kDemo, TextKind::Image, name, problem));
    EXPECT_EQ(problem, says);
  }
  // A name with ".." inside a part is an ordinary name.
  EXPECT_TRUE(safe_media_name("a..b.png"));
  EXPECT_FALSE(safe_media_name("x/../y.png"));
}

}  // namespace
}  // namespace taman::test

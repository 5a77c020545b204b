// Hostile app folders on real files: FIFOs, links out of the folder, devices,
// huge files and numbers no double holds. Each is refused with one located
// line, promptly, and nothing outside the folder is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "run_taman.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

// A scene that passes the check. It also serves as the content of files outside the folder, so
// that their place is the only ground for refusing them.
const char* kMenu = R"({"objects":[{"name":"Menu"}]})";

struct Folder {
  TempDir tmp{"taman-hostile"};
  fs::path root = tmp.path, dir = root / "app";  // root holds the app folder `dir` and files outside it
  Folder() {
    fs::create_directories(dir);
    write("app.json", R"({"id":"hostile","first_scene":"menu","scenes":{"menu":"menu.json","x":"x.json"}})");
    write("menu.json", kMenu);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // Runs taman (killed after 20 s, so a hang fails instead of stalling the suite).
  int taman(const std::string& args, std::string& out) const {
    Output r = run_taman(args, "", 20);
    out = r.out;
    return r.status;
  }
  std::string app() const { return "'" + dir.string() + "'"; }
  // The same with the window on SDL's dummy driver and the software
  // renderer, measuring the peak resident memory of the taman process.
  // Under AddressSanitizer the freed blocks it holds back to catch late uses
  // (256 MB by default) are kept small, so that the figure is the player's own.
  int taman_peak(const std::string& args, std::string& out, long& peak_mb) const {
    const fs::path rss = root / "rss.txt";
    const char* asan = std::getenv("ASAN_OPTIONS");
    const int rc = taman_env(
        "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":quarantine_size_mb=16' "
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
        "LSAN_OPTIONS=suppressions=" TAMAN_SOURCE_DIR "/tests/lsan_sdl.supp /usr/bin/time -f %M -o '" + rss.string() + "'",
        args, out);
    long kb = -1;
    if (FILE* f = std::fopen(rss.c_str(), "r")) {
      if (std::fscanf(f, "%ld", &kb) != 1) kb = -1;
      std::fclose(f);
    }
    peak_mb = kb < 0 ? -1 : kb / 1024;
    return rc;
  }
  int taman_env(const std::string& env, const std::string& args, std::string& out) const {
    Output r = run_taman(args, env, 60);
    out = r.out;
    return r.status;
  }
};

// A PNG of the given header and `idat` bytes of (undecodable) pixels, each
// chunk with its right checksum: what the probe reads before decoding.
std::string png(uint32_t w, uint32_t h, size_t idat) {
  auto crc = [](const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto chunk = [&](const std::string& type, const std::string& body) {
    return be(uint32_t(body.size())) + type + body + be(crc(type + body));
  };
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be(w) + be(h) + std::string("\x08\x06\0\0\0", 5)) +
         chunk("IDAT", std::string(idat, 'x')) + chunk("IEND", "");
}

struct Case {
  const char* what;
  std::function<void(Folder&)> make;  // makes x.json (or app.json) hostile
  std::string line;                   // the line `taman check` gives, after "DIR/" (a scene file's problem is placed where app.json names it)
};

class HostileFolder : public ::testing::TestWithParam<Case> {};

TEST_P(HostileFolder, CheckRefusesWithOneLineAndNeverHangs) {
  const Case& c = GetParam();
  Folder f;
  c.make(f);
  std::string out;
  EXPECT_EQ(f.taman("check " + f.app(), out), 1) << out;
  // Compares the whole output, so a second problem or a stray message fails the test too.
  EXPECT_EQ(out, f.dir.string() + "/" + c.line + "\n1 problem(s)\n");
}

const std::string kOutside = "app.json:1:71: /scenes/x: scene \"x\" names x.json: the scene file lies outside the app folder";

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFolder,
    ::testing::Values(
        Case{"scene is a FIFO", [](Folder& f) { mkfifo((f.dir / "x.json").c_str(), 0600); },
             "app.json:1:71: /scenes/x: scene \"x\" names x.json: the scene file is not a regular file"},
        Case{"scene links to an endless device",
             [](Folder& f) { fs::create_symlink("/dev/zero", f.dir / "x.json"); }, kOutside},
        Case{"scene links to a scene outside the folder",
             [](Folder& f) {
               std::ofstream(f.root / "outside.json") << kMenu;
               fs::create_symlink("../outside.json", f.dir / "x.json");
             },
             kOutside},
        Case{"scene inside a linked folder outside",
             [](Folder& f) {
               fs::create_directories(f.root / "elsewhere");
               std::ofstream(f.root / "elsewhere" / "y.json") << kMenu;
               fs::create_symlink(f.root / "elsewhere", f.dir / "sub");
               f.write("app.json", R"({"id":"hostile","first_scene":"menu","scenes":{"menu":"menu.json","x":"sub/y.json"}})");
             },
             "app.json:1:71: /scenes/x: scene \"x\" names sub/y.json: the scene file lies outside the app folder"},
        Case{"scene larger than the limit",
             [](Folder& f) {
               f.write("x.json", kMenu);
               fs::resize_file(f.dir / "x.json", (16u << 20) + 1);
             },
             "app.json:1:71: /scenes/x: scene \"x\" names x.json: the scene file is larger than 16 MB"},
        Case{"app file links to a system file",
             [](Folder& f) {
               fs::remove(f.dir / "app.json");
               fs::create_symlink("/etc/passwd", f.dir / "app.json");
             },
             "app.json:1:1: the app file lies outside the app folder"},
        Case{"app id holding a NUL",
             [](Folder& f) { f.write("app.json", R"({"id":"host\u0000ile","first_scene":"menu","scenes":{"menu":"menu.json"}})"); },
             "app.json:1:7: /id: the id must not hold control characters (\"host\\x00ile\" holds \\x00)"},
        Case{"store file name holding a newline",
             [](Folder& f) {
               f.write("app.json", R"({"id":"h","store_file":"a\nb.db","first_scene":"menu","scenes":{"menu":"menu.json"}})");
             },
             "app.json:1:24: /store_file: the store file name must not hold control characters (\"a\\nb.db\" holds \\n)"},
        Case{"app file with a number no double holds",
             [](Folder& f) { f.write("app.json", "{\"id\":\"hostile\",\n \"n\": 1e400}"); },
             "app.json:2:7: invalid JSON: the number 1e400 is beyond the range of a double (about 1.8e308)"},
        Case{"scene with a number no double holds",
             [](Folder& f) { f.write("x.json", R"({"objects":[{"name":"A","position":[3e308,0]}]})"); },
             "x.json:1:37: invalid JSON: the number 3e308 is beyond the range of a double (about 1.8e308)"}),
    [](const ::testing::TestParamInfo<Case>& i) {
      std::string n;
      for (const char* p = i.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// Every kind of file an app holds, each made hostile in each way: `check`
// refuses it with a line naming the file, and `play` never opens it (a video
// linked to this process's memory included).
struct Kind {
  const char* name;
  const char* file;       // the path inside the app folder
  const char* component;  // names the file in scene x, "" when none does
};
struct Hostility {
  const char* name;
  std::function<void(const fs::path&)> make;  // puts the hostile thing at this path
  const char* phrase;
};

TEST(HostileFolderSession, EveryKindOfFileGoesThroughTheOneDoor) {
  const Kind kinds[] = {
      {"scene", "x.json", ""},
      {"picture", "images/p.png", R"({"type":"sprite","image":"p.png"})"},
      {"sound", "sounds/s.wav", R"({"type":"audio_source","clip":"s.wav"})"},
      {"video", "videos/v.mp4", R"({"type":"video_player","file":"v.mp4","width":4,"height":2})"},
      {"font", "fonts/f.ttf", ""},
  };
  const Hostility ways[] = {
      {"link out", [](const fs::path& p) { fs::create_symlink("/etc/passwd", p); }, "lies outside the app folder"},
      {"FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
      {"device", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }, "lies outside the app folder"},
      {"directory", [](const fs::path& p) { fs::create_directories(p); }, "not a regular file"},
  };
  for (const Kind& k : kinds)
    for (const Hostility& h : ways) {
      SCOPED_TRACE(std::string(k.name) + " through a " + h.name);
      Folder f;
      for (const char* d : {"images", "sounds", "videos", "fonts"}) fs::create_directories(f.dir / d);
      const std::string x = std::string(R"({"objects":[{"name":"Cam","position":[0,0,-10],"components":[{"type":"camera"}]})") +
                            (*k.component ? std::string(R"(,{"name":"A","components":[)") + k.component + "]}" : "") + "]}";
      if (std::string(k.name) != "scene") f.write("x.json", x);
      h.make(f.dir / k.file);
      std::string out;
      EXPECT_EQ(f.taman("check " + f.app(), out), 1) << out;
      EXPECT_NE(out.find(k.file), std::string::npos) << out;
      EXPECT_NE(out.find(h.phrase), std::string::npos) << out;
      EXPECT_EQ(out.find("cannot be read as a video"), std::string::npos) << out;  // never handed to the decoder
      if (*k.component || std::string(k.name) == "font") {
        f.write("go.play", "load x\nwait 2f\n");
        EXPECT_EQ(f.taman("play " + f.app() + " --script '" + (f.dir / "go.play").string() + "'", out), 0) << out;
        EXPECT_EQ(out.find("cannot be read as a video"), std::string::npos) << out;
        if (std::string(k.name) == "video") { EXPECT_NE(out.find(h.phrase), std::string::npos) << out; }
      }
    }
}

// What a scene can make the window allocate stays within the budgets: the
// reproducers of scenes that once took gigabytes, each run for 60 frames in
// the window (software renderer) with its peak memory measured.
constexpr long kPeakMb = 300;

std::string scene_with(const std::string& camera_size, const std::string& objects) {
  return R"({"objects":[{"name":"Cam","position":[0,0,-10],"components":[{"type":"camera","size":)" + camera_size +
         "}]}" + objects + "]}";
}

TEST(HostileDrawing, HugeRectanglesAreClippedToTheScreen) {
  Folder f;
  fs::create_directories(f.dir / "images");
  fs::copy_file(TAMAN_SOURCE_DIR "/content/demo/images/star.png", f.dir / "images/star.png");
  // A picture, a turned picture, a shape, a turned shape and a text, each
  // drawn tens of thousands of pixels a side at the normal camera.
  f.write("x.json", scene_with("5", R"(,
    {"name":"Star","scale":[400,400],"components":[{"type":"sprite","image":"star.png","size":[1,1]}]},
    {"name":"Turned","scale":[400,300],"rotation":30,"components":[{"type":"sprite","image":"star.png","size":[1,1]}]},
    {"name":"Disc","components":[{"type":"sprite","shape":"circle","size":[90000,90000],"color":"#FF000080"}]},
    {"name":"Box","rotation":10,"components":[{"type":"sprite","size":[90000,90000],"color":"#00FF0040"}]},
    {"name":"Word","scale":[900,900],"components":[{"type":"text_label","text":"Ayo","width":2,"height":1,"font_size":1}]})"));
  std::string out;
  EXPECT_EQ(f.taman("check " + f.app(), out), 0) << out;
  long peak = 0;
  EXPECT_EQ(f.taman_peak("run " + f.app() + " --scene x --frames 60 --store '" + (f.root / "s.db").string() +
                             "' --screenshot '" + (f.root / "shot.png").string() + "'",
                         out, peak),
            0)
      << out;
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, kPeakMb) << out;
  EXPECT_TRUE(fs::exists(f.root / "shot.png"));
}

TEST(HostileDrawing, ACameraOrScaleThatMakesPixelsTooSmallIsAContentError) {
  struct Case {
    const char* camera;
    const char* objects;
    const char* line;  // the problem, after the file and its place
  };
  const Case cases[] = {
      {"0.01", "", "/objects/0/components/0/size: object \"Cam\", component camera, field size: is 0.01; a camera's "
                   "size must be at least 0.05 world units"},
      {"0.001", "", "is 0.001; a camera's size must be at least 0.05 world units"},
      {"-1", "", "is -1; a camera's size must be at least 0.05 world units"},
      {"0", "", "is 0; a camera's size must be at least 0.05 world units"},
      {"5", R"(,{"name":"S","scale":[1,-1500]})", "a scale of -1500 is beyond the limit of 1000 either way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera + std::string(c.objects));
    Folder f;
    fs::create_directories(f.dir / "images");
    fs::copy_file(TAMAN_SOURCE_DIR "/content/demo/images/star.png", f.dir / "images/star.png");
    f.write("x.json", scene_with(c.camera, std::string(R"(,{"name":"Sprite","components":[{"type":"sprite","image":"star.png"}]})") + c.objects));
    std::string out;
    EXPECT_EQ(f.taman("check " + f.app(), out), 1) << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_NE(out.find("\n1 problem(s)\n"), std::string::npos) << out;
    // The window refuses the scene with the same line and stays small.
    long peak = 0;
    EXPECT_EQ(f.taman_peak("run " + f.app() + " --scene x --frames 60 --store '" + (f.root / "s.db").string() + "'", out, peak), 0)
        << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_LT(peak, kPeakMb) << out;
  }
}

TEST(HostileDrawing, PictureAndVideoBombsAreRefusedFromTheirHeaders) {
  Folder f;
  for (const char* d : {"images", "videos"}) fs::create_directories(f.dir / d);
  f.write("images/huge.png", png(20000, 20000, 1500000));  // a 1.5 MB file declaring 20000x20000
  f.write("images/vast.png", png(100000, 100000, 17));     // 74 bytes declaring 100000x100000
  fs::copy_file(TAMAN_SOURCE_DIR "/tests/fixtures/hostile/wide.mp4", f.dir / "videos/wide.mp4");  // 8208x16 frames
  ASSERT_EQ(fs::file_size(f.dir / "images/vast.png"), 74u);
  f.write("x.json", scene_with("5", R"(,
    {"name":"Huge","components":[{"type":"sprite","image":"huge.png"}]},
    {"name":"Vast","components":[{"type":"sprite","image":"vast.png"}]},
    {"name":"Wide","components":[{"type":"video_player","file":"wide.mp4","width":4,"height":2}]})"));
  const std::string huge = "images/huge.png is a picture of 20000x20000 pixels; at most 8192 a side and 64 MB are decoded";
  const std::string vast = "images/vast.png is a picture of 100000x100000 pixels; at most 8192 a side and 64 MB are decoded";
  const std::string wide = "videos/wide.mp4 has frames that are too large: it is a picture of 8208x16 pixels";
  std::string out;
  EXPECT_EQ(f.taman("check " + f.app(), out), 1) << out;
  for (const std::string& l : {huge, vast, wide}) EXPECT_NE(out.find(l), std::string::npos) << l << "\n" << out;
  EXPECT_NE(out.find("\n3 problem(s)\n"), std::string::npos) << out;
  // The window, given the pictures while the scene runs: one line each, the objects drawn as their shapes.
  fs::copy_file(TAMAN_SOURCE_DIR "/content/demo/images/star.png", f.dir / "images/star.png");
  f.write("x.json", scene_with("5", R"(,
    {"name":"Huge","components":[{"type":"sprite","image":"star.png"}]},
    {"name":"Vast","components":[{"type":"sprite","image":"star.png"}]})"));
  f.write("go.play", "wait 2f\nset Huge sprite.image huge.png\nset Vast sprite.image vast.png\nwait 30f\n");
  long peak = 0;
  EXPECT_EQ(f.taman_peak("run " + f.app() + " --scene x --frames 60 --store '" + (f.root / "s.db").string() +
                             "' --script '" + (f.dir / "go.play").string() + "'",
                         out, peak),
            0)
      << out;
  EXPECT_NE(out.find("image \"huge.png\": " + huge + "; drawing its shape"), std::string::npos) << out;
  EXPECT_NE(out.find("image \"vast.png\": " + vast + "; drawing its shape"), std::string::npos) << out;
  EXPECT_LT(peak, kPeakMb) << out;
}

// Credit rows nested four deep, 40 entries each: 2,560,000 objects if every
// row copied its whole subtree. The frame budget stops the storm.
TEST(HostileDrawing, ACopyStormStopsAtTheFrameBudgetWithOneLineNamingTheComponent) {
  const char* sections[] = {"ui", "3D", "sound", "partner"};
  const char* lists[][2] = {{"teksuiasset", "linkuiasset"}, {"teks3dasset", "link3dasset"},
                            {"teksmusicasset", "linkmusicasset"}, {"tekspartner", "linkpartner"}};
  std::string data = R"({"name":"DataApps","components":[{"type":"data_apps")";
  for (auto& l : lists) {
    std::string texts, links;
    for (int i = 0; i < 40; ++i) {
      texts += std::string(i ? "," : "") + "\"entry " + std::to_string(i) + "\"";
      links += std::string(i ? "," : "") + "\"https://x.example/" + std::to_string(i) + "\"";
    }
    data += std::string(",\"") + l[0] + "\":[" + texts + "],\"" + l[1] + "\":[" + links + "]";
  }
  data += "}]}";
  std::string rows;
  for (int i = 3; i >= 0; --i)
    rows = std::string(R"({"name":")") + sections[i] + R"(","components":[{"type":"linkassets"}],"children":[)" +
           R"({"name":"T","components":[{"type":"text_label","text":"-","width":4,"height":0.5}]})" +
           (rows.empty() ? "" : "," + rows) + "]}";
  Folder f;
  f.write("x.json", scene_with("5", "," + data + "," + rows));
  std::string out;
  long peak = 0;
  EXPECT_EQ(f.taman_peak("run " + f.app() + " --scene x --frames 60 --store '" + (f.root / "s.db").string() + "'", out, peak), 0)
      << out.substr(0, 4000);
  EXPECT_LT(peak, kPeakMb);
  size_t stops = 0, lines = 0;
  for (size_t at = 0; (at = out.find(" objects were made in this frame, at most 10,000 a frame", at)) != std::string::npos; ++at) ++stops;
  for (char c : out) lines += c == '\n';
  EXPECT_GE(stops, 1u) << out.substr(0, 4000);
  EXPECT_LE(stops, 60u);  // at most one a frame
  EXPECT_NE(out.find("component linkassets of \""), std::string::npos) << out.substr(0, 4000);
  EXPECT_LT(lines, 2000u);
}

// Names holding DEL, a C1 control, a bidirectional override and a line
// separator reach the terminal escaped in both of check's formats.
TEST(HostileFolderSession, CheckEscapesTerminalControlsInBothFormats) {
  Folder f;
  f.write("x.json", "{\"objects\":[{\"name\":\"A\x7f\xc2\x85\xe2\x80\xae\xe2\x80\xa8\",\"components\":[{\"type\":\"nope\"}]}]}");
  const char* raw[] = {"\x7f", "\xc2\x85", "\xe2\x80\xae", "\xe2\x80\xa8"};
  std::string out;
  EXPECT_EQ(f.taman("check " + f.app(), out), 1);
  EXPECT_NE(out.find("object \"A\\x7f\\u0085\\u202e\\u2028\": unknown component \"nope\""), std::string::npos) << out;
  for (const char* r : raw) EXPECT_EQ(out.find(r), std::string::npos) << out;
  EXPECT_EQ(f.taman("check --format json " + f.app(), out), 1);
  for (const char* r : raw) EXPECT_EQ(out.find(r), std::string::npos) << out;
  const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
  ASSERT_TRUE(j.is_array() && j.size() == 1) << out;
  EXPECT_EQ(j[0]["object"], "A\x7f\xc2\x85\xe2\x80\xae\xe2\x80\xa8");  // the same value, written as escapes
}

// A 10 MB value in a scene is told by its size and beginning, in the located
// line and its JSON pointer, in both of check's formats and at load.
TEST(HostileFolderSession, HugeValuesInAMessageAreToldByTheirSize) {
  const std::string big(10485760, 'k');
  const std::string k32(32, 'k'), cut = "a 10,485,760-character value beginning \"" + k32 + "\"";
  struct Case {
    const char *name, *before, *after;
    std::string line;  // the text line of check, after "x.json:LINE:COLUMN: "
  } cases[] = {
      {"unknown key", R"({"objects":[{"name":"A",")", R"(":1}]})",
       "/objects/0/" + k32 + "...(10,485,760 characters): object \"A\": unknown key " + cut},
      {"object name", R"({"objects":[{"name":")", R"(","components":[{"type":"nope"}]}]})",
       "/objects/0/components/0: object " + cut + ": unknown component \"nope\""},
      {"string for a colour", R"({"objects":[{"name":"A","components":[{"type":"sprite","color":")", R"("}]}]})",
       "/objects/0/components/0/color: object \"A\", component sprite, field color: expected a colour \"#rrggbb\", "
       "\"#rrggbbaa\" or [r, g, b, a], got " + cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.write("x.json", c.before + big + c.after);
    std::string out;
    EXPECT_EQ(f.taman("check " + f.app(), out), 1);
    ASSERT_LT(out.size(), 2000u) << out.substr(0, 2000);
    const size_t at = out.find("x.json:1:");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_LT(line.size(), 1000u);
    EXPECT_EQ(line.substr(line.find(": ", 9) + 2), c.line);
    EXPECT_EQ(f.taman("check --format json " + f.app(), out), 1);
    ASSERT_LT(out.size(), 2000u) << out.substr(0, 2000);
    const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_array() && j.size() == 1) << out;
    EXPECT_EQ(j[0]["pointer"].get<std::string>() + ": " + j[0]["message"].get<std::string>(),
              c.line.substr(0, c.line.find(": ")) + c.line.substr(c.line.rfind(": ")));
  }
  // Loaded during play, the same line reaches the log.
  Folder f;
  f.write("x.json", cases[0].before + big + cases[0].after);
  f.write("go.play", "wait 1f\nload x\nexpect scene menu\n");
  std::string out;
  EXPECT_EQ(f.taman("play " + f.app() + " --script '" + (f.dir / "go.play").string() + "'", out), 0) << out.substr(0, 2000);
  EXPECT_LT(out.size(), 4000u) << out.substr(0, 4000);
  EXPECT_NE(out.find(cases[0].line), std::string::npos) << out;
  // A play script naming a 10 MB object fails with the same short line.
  f.write("big.play", "wait 1f\nexpect active " + big + " true\n");
  EXPECT_EQ(f.taman("play " + f.app() + " --script '" + (f.dir / "big.play").string() + "'", out), 1);
  EXPECT_LT(out.size(), 1000u) << out.substr(0, 1000);
  EXPECT_NE(out.find("big.play:2: no object named " + cut + "\n"), std::string::npos) << out;
}

// Counterpart to the table: what counts is where a link ends, not that it is a link.
TEST(HostileFolderSession, ALinkInsideTheFolderIsFollowed) {
  Folder f;
  fs::create_directories(f.dir / "scenes");
  f.write("scenes/real.json", kMenu);
  fs::create_symlink("scenes/real.json", f.dir / "x.json");
  std::string out;
  EXPECT_EQ(f.taman("check " + f.app(), out), 0) << out;
}

TEST(HostileFolderSession, AHostileSceneLoadedDuringPlayLeavesTheSceneRunning) {
  Folder f;
  mkfifo((f.dir / "x.json").c_str(), 0600);
  f.write("go.play", "wait 1f\nload x\nexpect scene menu\n");
  std::string out;
  EXPECT_EQ(f.taman("play " + f.app() + " --quiet --script '" + (f.dir / "go.play").string() + "'", out), 0) << out;
  f.write("app.json", R"({"id":"hostile","first_scene":"menu","scenes":{"menu":"menu.json","x":"y.json"}})");
  f.write("y.json", R"({"objects":[{"name":"B","scale":[1,-1e400]}]})");
  EXPECT_EQ(f.taman("play " + f.app() + " --script '" + (f.dir / "go.play").string() + "'", out), 0) << out;
  EXPECT_NE(out.find("y.json:1:36: invalid JSON: the number -1e400 is beyond the range of a double (about 1.8e308)"), std::string::npos) << out;
  EXPECT_NE(out.find("scene \"x\" has errors and was not loaded; staying in \"menu\""), std::string::npos) << out;
}

// The FIFO lies outside the app folder, yet the message expected is about its kind, not its place.
TEST(HostileFolderSession, StoreShowRefusesAFifo) {
  Folder f;
  mkfifo((f.root / "store.db").c_str(), 0600);
  std::string out;
  EXPECT_EQ(f.taman("store show " + f.app() + " --store '" + (f.root / "store.db").string() + "'", out), 1) << out;
  EXPECT_NE(out.find("is not a regular file"), std::string::npos) << out;
}

}  // namespace
}  // namespace taman::test

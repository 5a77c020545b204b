// Hostile app folders on real files: FIFOs, links out of the folder, devices,
// huge files and numbers no double holds. Each is refused with one located
// line, promptly, and nothing outside the folder is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "run_taman.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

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
};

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

TEST(HostileFolderSession, StoreShowRefusesAFifo) {
  Folder f;
  mkfifo((f.root / "store.db").c_str(), 0600);
  std::string out;
  EXPECT_EQ(f.taman("store show " + f.app() + " --store '" + (f.root / "store.db").string() + "'", out), 1) << out;
  EXPECT_NE(out.find("is not a regular file"), std::string::npos) << out;
}

}  // namespace
}  // namespace taman::test

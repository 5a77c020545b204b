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
  std::string line;                   // the line `taman check` gives, after "DIR/"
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

const std::string kOutside = "x.json: the scene file lies outside the app folder (scene \"x\")";

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFolder,
    ::testing::Values(
        Case{"scene is a FIFO", [](Folder& f) { mkfifo((f.dir / "x.json").c_str(), 0600); },
             "x.json: the scene file is not a regular file (scene \"x\")"},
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
             "sub/y.json: the scene file lies outside the app folder (scene \"x\")"},
        Case{"scene larger than the limit",
             [](Folder& f) {
               f.write("x.json", kMenu);
               fs::resize_file(f.dir / "x.json", (16u << 20) + 1);
             },
             "x.json: the scene file is larger than 16 MB (scene \"x\")"},
        Case{"app file links to a system file",
             [](Folder& f) {
               fs::remove(f.dir / "app.json");
               fs::create_symlink("/etc/passwd", f.dir / "app.json");
             },
             "app.json: the app file lies outside the app folder"},
        Case{"app file with a number no double holds",
             [](Folder& f) { f.write("app.json", "{\"id\":\"hostile\",\n \"n\": 1e400}"); },
             "app.json:2:7: invalid JSON: number overflow parsing '1e400'"},
        Case{"scene with a number no double holds",
             [](Folder& f) { f.write("x.json", R"({"objects":[{"name":"A","position":[3e308,0]}]})"); },
             "x.json:1:37: invalid JSON: number overflow parsing '3e308'"}),
    [](const ::testing::TestParamInfo<Case>& i) {
      std::string n;
      for (const char* p = i.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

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
  EXPECT_NE(out.find("y.json:1:36: invalid JSON: number overflow parsing '-1e400'"), std::string::npos) << out;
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

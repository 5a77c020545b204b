// Hostile app folders on real files: FIFOs, links out of the folder, devices,
// huge files and numbers no double holds. Each is refused with one located
// line, promptly, and nothing outside the folder is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace taman::test {
namespace {

namespace fs = std::filesystem;

const char* kMenu = R"({"objects":[{"name":"Menu"}]})";

struct Folder {
  fs::path root, dir;  // root holds the app folder `dir` and files outside it
  Folder() {
    char tmpl[] = "/tmp/taman-hostile-XXXXXX";
    root = mkdtemp(tmpl);
    dir = root / "app";
    fs::create_directories(dir);
    write("app.json", R"({"id":"hostile","first_scene":"menu","scenes":{"menu":"menu.json","x":"x.json"}})");
    write("menu.json", kMenu);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // Runs taman (killed after 20 s, so a hang fails instead of stalling the suite).
  int taman(const std::string& args, std::string& out) const {
    std::string cmd = "timeout -s KILL 20 '" + std::string(TAMAN_BINARY) + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    out.clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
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

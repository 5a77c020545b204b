// `taman store show|clear`, and privacy: the child's name and attendance
// number never appear in a player's log or trace; `store show` is the one
// place where stored values are printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/store.h"
#include "platform/store_file.h"
#include "run_taman.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

struct App {
  TempDir tmp{"taman-store-cli"};
  fs::path dir = tmp.path;
  std::string store = (dir / "data" / "settings.db").string();
  App() {
    write("app.json", R"({"id":"privacy-check","first_scene":"form","scenes":{"form":"form.json"}})");
    // A form: the child types a name and a number and saves them; a reset
    // keeps both; a label shows the stored name at every start.
    write("form.json", R"({"objects":[
      {"id":"cam","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
      {"id":"nama","name":"Nama","position":[0,3,0],"components":[{"type":"text_input","width":4,"height":1}]},
      {"id":"absen","name":"Absen","position":[0,1,0],"components":[{"type":"rich_text_input","width":4,"height":1}]},
      {"id":"saver","components":[{"type":"set_perf","perf_string_field":["nama"],"value_field":["nama"],
        "perf_string_tmp_field":["absen"],"value_tmp_field":["absen"],"perf_float":["score"],"value_float":[60]}]},
      {"id":"reset","components":[{"type":"del_perf"}]},
      {"id":"save","name":"Simpan","position":[0,-1,0],"components":[{"type":"button","width":2,"height":1,"on_click":[
        {"target":"saver","component":"set_perf","op":"set_string_field"},
        {"target":"saver","component":"set_perf","op":"set_string_tmp_field"},
        {"target":"saver","component":"set_perf","op":"set_float"},
        {"target":"reset","component":"del_perf","op":"reset"}]}]},
      {"id":"shown","name":"Shown","position":[0,-3,0],"components":[{"type":"text_label"},
        {"type":"get_perf","teks":"shown","perf_name":"nama","String":true}]}]})");
    write("fill.play", R"(wait 1f
tap "Nama"
type "Siti Rahma"
tap "Absen"
type "A-0042"
tap "Simpan"
wait 2f
expect store "nama" string "Siti Rahma"
expect store "absen" string "A-0042"
expect store "score" missing
)");
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // Runs taman with these arguments; returns its exit code, output in `out`.
  int taman(const std::string& args, std::string& out, const std::string& env = "") const {
    Output r = run_taman(args, env);
    out = r.out;
    return r.status;
  }
  std::string args(const std::string& cmd, const std::string& more = "") const {
    return cmd + " '" + dir.string() + "' --store '" + store + "'" + more;
  }
};

TEST(StoreCli, ValuesShowOnlyThroughStoreShow) {
  App app;
  std::string fill, again, out;
  ASSERT_EQ(app.taman(app.args("play", " --script '" + (app.dir / "fill.play").string() + "'"), fill), 0) << fill;
  // The trace may name the key and its type, but not the value.
  EXPECT_NE(fill.find("store wrote \"nama\" (string)"), std::string::npos) << fill;
  EXPECT_NE(fill.find("store wrote \"absen\" (string)"), std::string::npos) << fill;
  // Second start: the label shows the stored name; the trace does not.
  app.write("show.play", "wait 2f\nexpect text \"Shown\" \"Siti Rahma\"\n");
  ASSERT_EQ(app.taman(app.args("play", " --script '" + (app.dir / "show.play").string() + "'"), again), 0) << again;
  // The scripts themselves contain the name and the number, so this also fails if a script line is
  // echoed. Searching for "Siti" alone catches a shortened name too.
  for (const std::string& o : {fill, again}) {
    EXPECT_EQ(o.find("Siti"), std::string::npos) << o;
    EXPECT_EQ(o.find("A-0042"), std::string::npos) << o;
  }

  ASSERT_EQ(app.taman(app.args("store show"), out), 0) << out;
  EXPECT_NE(out.find("\"nama\"\tstring\t\"Siti Rahma\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"absen\"\tstring\t\"A-0042\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"volume_bgm\"\tint\t0\n"), std::string::npos) << out;
  // The third key is volume_bgm, which no component in the form names; score is gone after the
  // reset.
  EXPECT_NE(out.find("3 keys"), std::string::npos) << out;

  ASSERT_EQ(app.taman(app.args("store clear"), out), 0) << out;
  EXPECT_NE(out.find("cleared 3 keys"), std::string::npos) << out;
  ASSERT_EQ(app.taman(app.args("store show"), out), 0) << out;
  EXPECT_NE(out.find("0 keys"), std::string::npos) << out;
  EXPECT_EQ(out.find("Siti"), std::string::npos) << out;
}

TEST(StoreCli, ShowQuotesOddKeysAndValuesOnOneLineEach) {
  App app;
  {
    Store s(open_store_file(app.store, nullptr));
    s.set_string("line\nbreak", "tab\there \"q\"");
    s.set_float("f", 0.7f);
    s.set_int("", -3);
    s.set_string("long", std::string(5000, 'v'));  // stored values are shown whole, however long
  }
  std::string out;
  ASSERT_EQ(app.taman(app.args("store show"), out), 0) << out;
  EXPECT_NE(out.find("\"\"\tint\t-3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"f\"\tfloat\t0.7\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"long\"\tstring\t\"" + std::string(5000, 'v') + "\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"line\\nbreak\"\tstring\t\"tab\\there \\\"q\\\"\"\n"), std::string::npos) << out;
  // Reading leaves the folder as it was: no WAL, no shared-memory file.
  EXPECT_FALSE(fs::exists(app.store + "-wal"));
  EXPECT_FALSE(fs::exists(app.store + "-shm"));
}

// What `store show` reads with each set of files beside the store: the last
// commits still in the WAL are shown whether or not its index came along,
// and an empty WAL (what a full disk leaves) is no obstacle.
TEST(StoreCli, ShowReadsWhatTheWalHoldsWithOrWithoutItsIndex) {
  App app;
  const fs::path copies = app.dir / "copies";
  fs::create_directories(copies);
  {
    Store s(open_store_file(app.store, nullptr));
    s.set_int("early", 1);
    s.commit();
    s.checkpoint();
    s.set_int("later", 2);  // in the WAL only while the store is open
    s.commit();
    ASSERT_GT(fs::file_size(app.store + "-wal"), 0u);
    for (const char* name : {"with_index.db", "without_index.db"}) {
      fs::copy_file(app.store, copies / name);
      fs::copy_file(app.store + "-wal", copies / (std::string(name) + "-wal"));
    }
    fs::copy_file(app.store + "-shm", copies / "with_index.db-shm");
  }
  fs::copy_file(app.store, copies / "empty_wal.db");  // closed: every commit in the file
  std::ofstream(copies / "empty_wal.db-wal").close();
  std::ofstream(copies / "empty_wal.db-shm").close();
  for (const char* name : {"with_index.db", "without_index.db", "empty_wal.db"}) {
    SCOPED_TRACE(name);
    const std::string store = (copies / name).string();
    std::string out;
    ASSERT_EQ(app.taman("store show '" + app.dir.string() + "' --store '" + store + "'", out), 0) << out;
    EXPECT_NE(out.find("\"early\"\tint\t1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"later\"\tint\t2\n"), std::string::npos) << out;
  }
  EXPECT_FALSE(fs::exists(copies / "without_index.db-shm"));  // read from a copy: nothing made beside it

  // The app opens a store beside an empty WAL and index as if they were not there.
  const std::string store = (copies / "empty_wal.db").string();
  Store s(open_store_file(store, [](const std::string& l) { ADD_FAILURE() << l; }));
  EXPECT_EQ(s.get_int("later"), 2);
  s.set_int("after", 3);
  EXPECT_EQ(s.commit(), 1u);
}

TEST(StoreCli, ShowLeavesABadFileAloneAndClearMovesItAside) {
  App app;
  // An output stream creates no folders, so data/ must exist before the bad file is written.
  fs::create_directories(fs::path(app.store).parent_path());
  app.write("data/settings.db", "not a database at all");
  std::string out;
  EXPECT_EQ(app.taman(app.args("store show"), out), 1) << out;
  EXPECT_NE(out.find("cannot be read as a settings store"), std::string::npos) << out;
  // One entry means that show neither moved the file nor left another beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(app.dir / "data"), fs::directory_iterator()), 1);
  EXPECT_EQ(app.taman(app.args("store clear"), out), 0) << out;
  EXPECT_NE(out.find("moved it to"), std::string::npos) << out;
  ASSERT_EQ(app.taman(app.args("store show"), out), 0) << out;
  EXPECT_NE(out.find("0 keys"), std::string::npos) << out;
}

TEST(StoreCli, WithoutStoreTheDataFolderOfTheAppIsUsed) {
  App app;
  // Placed inside the app folder so that the destructor removes it as well.
  const fs::path xdg = app.dir / "xdg";
  const fs::path want = xdg / "taman" / "privacy-check" / "settings.db";
  {
    Store s(open_store_file(want.string(), nullptr));
    s.set_int("sound", 0);
  }
  std::string out;
  ASSERT_EQ(app.taman("store show '" + app.dir.string() + "'", out, "XDG_DATA_HOME='" + xdg.string() + "'"), 0) << out;
  // The path is checked as well as the value, so reading some other store cannot pass.
  EXPECT_NE(out.find("\"" + want.string() + "\": 1 key"), std::string::npos) << out;
  EXPECT_NE(out.find("\"sound\"\tint\t0\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace taman::test

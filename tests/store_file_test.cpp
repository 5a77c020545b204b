// The settings store on its SQLite file: exact round trips of keys and values,
// typed reads, per-frame batching, the reset as one transaction even when the
// process dies inside it, recovery from bad files, the default location.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/store_file.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

// Bundles a store with the lines it logged, so a test can check both what was stored and what was
// reported. Destroying it, or resetting `store`, closes the file, which is how the tests get to a
// clean reopen.
struct Opened {
  std::vector<std::string> log;
  // Declared after `log` so that it is destroyed first: closing the store can still commit and
  // report, and the vector must exist until then.
  std::unique_ptr<Store> store;
};

// A null backend is checked with EXPECT because gtest's ASSERT macros return void and cannot be
// used in a function that returns a value.
Opened open(const std::string& path) {
  Opened o;
  auto b = open_store_file(path, [&o](const std::string& l) { o.log.push_back(l); });
  EXPECT_NE(b, nullptr) << path;
  o.store = std::make_unique<Store>(std::move(b));
  o.store->log = [&o](const std::string& l) { o.log.push_back(l); };
  return o;
}

// Reads in binary, so the result can be compared byte for byte with what was written.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// Returns "ok" for a sound file, otherwise the first problem SQLite reports, or "cannot run" if
// the check gives no row. It opens read-only so that the check does not repair or change what it
// inspects.
std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string out = "cannot run";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  return out;
}

uint64_t transactions(Store& s) { return s.backend()->transactions(); }

// The key with an embedded NUL needs the explicit length 6; built from the bare literal it would
// stop after "nul".
const std::string kKeys[] = {
    "", " ", "a/b", "q\"u'ote", "<tag>", "a=b", "line\nbreak", "tab\there", "Ünïcødé 日本語 🐢", std::string("nul\0in", 6),
    "nama"};

TEST(StoreFile, KeysAndValuesRoundTripExactly) {
  TempDir d;
  const std::string path = d / "settings.db";
  std::vector<std::pair<std::string, StoreValue>> want;
  auto add = [&](const std::string& k, StoreValue v) { want.emplace_back(k, std::move(v)); };
  const int32_t ints[] = {0, -1, INT32_MIN, INT32_MAX};
  const float floats[] = {0.1f, -0.0f, 1e-45f, 3.4028235e38f, -INFINITY, 60.0f};
  size_t i = 0;
  for (const std::string& k : kKeys) {
    StoreValue v;
    // Type, int, float and string are picked with different cycle lengths so that the combinations
    // vary from key to key. For i = 4 the type is 1, the int is ints[0] = 0, the float is
    // floats[4] = -INFINITY and the string is kKeys[7], the one with a tab.
    v.type = StoreType(i % 3);
    v.i = ints[i % 4];
    v.f = floats[i % 6];
    v.s = kKeys[(i + 3) % std::size(kKeys)];
    add(k, v);
    ++i;
  }
  {
    Opened o = open(path);
    for (const auto& [k, v] : want) o.store->set(k, v);
    // The commit returns the number of keys written, while the backend counts the whole batch as a
    // single transaction.
    EXPECT_EQ(o.store->commit(), want.size());
    EXPECT_EQ(transactions(*o.store), 1u);
  }
  // The first store was closed at the end of its block, so these values come from the file and not
  // from memory.
  Opened o = open(path);
  EXPECT_TRUE(o.log.empty());
  ASSERT_EQ(o.store->values().size(), want.size());
  for (const auto& [k, v] : want) {
    const StoreValue* got = o.store->find(k);
    ASSERT_NE(got, nullptr) << k;
    EXPECT_TRUE(got->same(v)) << "key \"" << k << "\": " << got->text() << " vs " << v.text();
  }
  EXPECT_EQ(integrity(path), "ok");
}

TEST(StoreFile, NanIsKeptAsNan) {
  TempDir d;
  { open(d / "s.db").store->set_float("f", std::nanf("")); }
  // Nothing called commit on the first store, so finding the value here also shows that closing a
  // store writes its pending changes.
  Opened o = open(d / "s.db");
  EXPECT_TRUE(std::isnan(o.store->get_float("f")));
}

TEST(StoreFile, WrongTypeReadGivesDefaultLogsOnceAndKeepsTheValue) {
  TempDir d;
  Opened o = open(d / "s.db");
  o.store->set_int("k", 3);
  o.store->set_string("nama", "Siti Rahma");
  o.store->commit();
  EXPECT_EQ(o.store->get_float("k"), 0.0f);
  EXPECT_EQ(o.store->get_string("k"), "");
  EXPECT_EQ(o.store->get_int("nama"), 0);
  EXPECT_EQ(o.store->get_int("missing"), 0);
  EXPECT_EQ(o.store->get_float("missing"), 0.0f);
  EXPECT_EQ(o.store->get_string("missing"), "");
  ASSERT_EQ(o.log.size(), 3u);  // one line per wrong-type read, none for a missing key
  for (const auto& l : o.log) EXPECT_EQ(l.find("Siti"), std::string::npos) << l;
  // Reading with the wrong type must not replace the stored value with the default, so there is
  // nothing to commit.
  EXPECT_EQ(o.store->commit(), 0u);
  // Closes the first store before the same file is opened again.
  o.store.reset();
  Opened again = open(d / "s.db");
  EXPECT_EQ(again.store->get_int("k"), 3);
}

TEST(StoreFile, UnchangedWritesCostNoTransactionAndNoDiskWrite) {
  TempDir d;
  const std::string path = d / "s.db";
  Opened o = open(path);
  Store& s = *o.store;
  s.set_float("score", 60);
  s.set_int("pos_materi", 2);
  s.set_string("nama", "Budi");
  s.set_float("nan", std::nanf(""));
  ASSERT_EQ(s.commit(), 4u);
  ASSERT_EQ(transactions(s), 1u);
  // Both sizes are taken because in WAL mode a commit goes to the -wal file first; watching the
  // main file alone would miss it.
  const auto wal = fs::file_size(path + "-wal"), db = fs::file_size(path);
  for (int frame = 0; frame < 100; ++frame) {
    s.set_float("score", 60);  // the score counter's write of every frame
    s.set_int("pos_materi", 2);
    s.set_string("nama", "Budi");
    // NaN compares unequal to itself, so a plain float comparison would see a change here on every
    // frame and write each time.
    s.set_float("nan", std::nanf(""));
    // What counts is the value at commit time against the last committed one: 2, then 5, then 2
    // again is no change.
    s.set_int("pos_materi", 5);  // changed and changed back within one frame
    s.set_int("pos_materi", 2);
    EXPECT_EQ(s.commit(), 0u);
  }
  EXPECT_EQ(transactions(s), 1u);
  EXPECT_EQ(fs::file_size(path + "-wal"), wal);
  EXPECT_EQ(fs::file_size(path), db);

  // Several changes in one frame are one transaction; -0 differs from 0.
  s.set_float("score", 70);
  s.set_float("score", 80);
  s.set_int("pos_materi", 3);
  s.set_float("zero", 0.0f);
  // Four sets give three keys: score is counted once, with its last value 80, beside pos_materi
  // and zero.
  EXPECT_EQ(s.commit(), 3u);
  s.set_float("zero", -0.0f);
  EXPECT_EQ(s.commit(), 1u);
  EXPECT_EQ(transactions(s), 3u);
}

TEST(StoreFile, ResetIsOneTransaction) {
  TempDir d;
  Opened o = open(d / "s.db");
  Store& s = *o.store;
  s.set_string("nama", "Budi");
  s.set_int("pos_materi", 4);
  s.set_float("score", 60);
  s.commit();
  s.erase_all();
  s.set_string("nama", "Budi");  // written back after the clear
  s.set_int("volume_bgm", 0);
  // The clear and the values written back go out together. If they were two transactions, a crash
  // between them could lose the name that the reset is meant to keep.
  EXPECT_EQ(s.commit(), 2u);
  EXPECT_EQ(transactions(s), 2u);
  // The same reset again leaves the same keys: nothing to write.
  s.erase_all();
  s.set_int("volume_bgm", 0);
  s.set_string("nama", "Budi");
  // The clear does not force a write by itself: the final set of keys and values equals the
  // committed one, even though they were set in another order.
  EXPECT_EQ(s.commit(), 0u);
  EXPECT_EQ(transactions(s), 2u);
  o.store.reset();
  Opened again = open(d / "s.db");
  std::map<std::string, StoreValue> got = again.store->values();
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(again.store->get_string("nama"), "Budi");
  EXPECT_TRUE(again.store->has("volume_bgm"));
  EXPECT_FALSE(again.store->has("pos_materi"));
}

// --- dying inside the reset's commit ------------------------------------------
// A file system shim, installed in a child process only, that ends the
// process before its N-th write or sync.

int g_steps_left = -1;  // disarmed
bool g_fail_writes = false;  // writes and syncs fail as on a full disk
sqlite3_vfs* g_real = nullptr;
// SQLite keeps a pointer to a registered VFS and does not copy it, so this has to be a global that
// outlives the registration.
sqlite3_vfs g_shim;

// `base` must stay the first member, because SQLite hands out a sqlite3_file pointer that is cast
// back to ShimFile. `real` points at the wrapped file's own state, stored directly behind this
// struct.
struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;
};
sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }
// Counts down only while armed, and exits before the caller reaches the real operation: with 1
// left, the very next write never happens. _exit runs no destructors, so neither the Store nor
// SQLite can tidy up, much as in a sudden death.
void step() {
  if (g_steps_left > 0 && --g_steps_left == 0) _exit(99);
}

// Frees no memory, since the real file's state lies inside the block that SQLite allocated for the
// ShimFile.
int shim_close(sqlite3_file* f) {
  int rc = real_of(f)->pMethods->xClose(real_of(f));
  return rc;
}
int shim_read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real_of(f)->pMethods->xRead(real_of(f), b, n, o); }
int shim_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  step();
  if (g_fail_writes) return SQLITE_FULL;
  return real_of(f)->pMethods->xWrite(real_of(f), b, n, o);
}
// Truncation counts as a step, because it also changes the file, but it is not affected by
// g_fail_writes.
int shim_truncate(sqlite3_file* f, sqlite3_int64 n) {
  step();
  return real_of(f)->pMethods->xTruncate(real_of(f), n);
}
int shim_sync(sqlite3_file* f, int fl) {
  step();
  if (g_fail_writes) return SQLITE_IOERR_FSYNC;
  return real_of(f)->pMethods->xSync(real_of(f), fl);
}
int shim_size(sqlite3_file* f, sqlite3_int64* n) { return real_of(f)->pMethods->xFileSize(real_of(f), n); }
int shim_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
int shim_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
int shim_check(sqlite3_file* f, int* r) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r); }
int shim_fctl(sqlite3_file* f, int op, void* a) { return real_of(f)->pMethods->xFileControl(real_of(f), op, a); }
int shim_sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int shim_dev(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
// The shared-memory calls are passed on because WAL mode needs them for its index. Changes to that
// index are not counted as steps.
int shim_shmmap(sqlite3_file* f, int i, int sz, int e, void volatile** p) {
  return real_of(f)->pMethods->xShmMap(real_of(f), i, sz, e, p);
}
int shim_shmlock(sqlite3_file* f, int o, int n, int fl) { return real_of(f)->pMethods->xShmLock(real_of(f), o, n, fl); }
void shim_shmbarrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int shim_shmunmap(sqlite3_file* f, int del) { return real_of(f)->pMethods->xShmUnmap(real_of(f), del); }

// Version 2 of the method table is the one that adds the shared-memory methods. The last two
// entries belong to version 3, so SQLite does not call them and they can stay null.
const sqlite3_io_methods kShimIo = {2,          shim_close, shim_read,  shim_write,  shim_truncate, shim_sync,
                                    shim_size,  shim_lock,  shim_unlock, shim_check, shim_fctl,     shim_sector,
                                    shim_dev,   shim_shmmap, shim_shmlock, shim_shmbarrier, shim_shmunmap, nullptr, nullptr};

// Opens the real file in the space behind the ShimFile, then puts the shim's methods in front of
// it.
int shim_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  auto* sf = reinterpret_cast<ShimFile*>(f);
  sf->real = reinterpret_cast<sqlite3_file*>(sf + 1);
  int rc = g_real->xOpen(g_real, name, sf->real, flags, out);
  // SQLite calls xClose after a failed open if pMethods is set, so the shim sets it exactly when
  // the real file did.
  sf->base.pMethods = sf->real->pMethods ? &kShimIo : nullptr;
  return rc;
}

// Wraps the current default VFS and becomes the default itself, so that open_store_file goes
// through it without knowing. Call it only while the shim is not registered: otherwise it would
// find itself as the real VFS, and shim_open would call itself without end.
void install_shim() {
  g_real = sqlite3_vfs_find(nullptr);
  // Copying the whole struct keeps the real delete, access and path functions; only opening is
  // replaced.
  g_shim = *g_real;
  g_shim.zName = "crash-shim";
  // SQLite allocates szOsFile bytes for each open file, so this must cover the wrapper and the
  // real state behind it.
  g_shim.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
  g_shim.xOpen = shim_open;
  sqlite3_vfs_register(&g_shim, 1);
}

TEST(StoreFile, ResetSurvivesDyingAtEveryWriteOfItsCommit) {
  TempDir d;
  const std::string path = d / "s.db";
  std::map<std::string, StoreValue> before, after;
  {
    Opened o = open(path);
    for (int i = 0; i < 200; ++i) o.store->set_int("key " + std::to_string(i), i);  // several pages
    o.store->set_string("nama", "Budi");
    o.store->set_string("absen", "7");
    o.store->set_int("volume_bgm", 1);
    o.store->commit();
    // Holds 203 keys: the 200 numbered ones and the three that the reset keeps.
    before = o.store->values();
  }
  after = {{"nama", before["nama"]}, {"absen", before["absen"]}, {"volume_bgm", before["volume_bgm"]}};
  bool saw_before = false, saw_after = false;
  // Each round lets the commit get one step further. The loop ends at the first round that leaves
  // the reset in place; 500 only bounds it if that never happens.
  for (int n = 1; n < 500 && !saw_after; ++n) {
    const std::string copy = d / ("run" + std::to_string(n) + ".db");
    // Copying the main file alone is enough, because the store was closed and its WAL was folded
    // back in. Every round starts from the same state.
    fs::copy_file(path, copy);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      install_shim();
      auto b = open_store_file(copy, nullptr);
      if (!b) _exit(2);
      Store s(std::move(b));
      // The preference reset: keep three keys, delete the rest.
      std::string nama = s.get_string("nama"), absen = s.get_string("absen");
      int bgm = s.get_int("volume_bgm");
      s.erase_all();
      s.set_string("nama", nama);
      s.set_string("absen", absen);
      s.set_int("volume_bgm", bgm);
      // Armed only now, so that the writes made while opening the store are not counted and step 1
      // is the first one of the commit.
      g_steps_left = n;
      s.commit();
      // Leaves without destroying the Store, so that closing it cannot finish what the commit left
      // undone, and without running the rest of the test in the child.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    // 99 means the child died at step n and 0 that the commit finished first; 2, for a store that
    // did not open, fails the test.
    ASSERT_TRUE(code == 99 || code == 0) << code;
    ASSERT_EQ(integrity(copy), "ok") << "after dying at step " << n;
    // Opening reads whatever the dead process left behind. The empty log shows that this passes as
    // an ordinary start and not as a bad file.
    Opened o = open(copy);
    EXPECT_TRUE(o.log.empty());
    std::map<std::string, StoreValue> got = o.store->values();
    // The sizes are compared first, since the loop only looks for the keys of `a` in `b` and would
    // miss extra keys in `b`.
    auto same = [](const auto& a, const auto& b) {
      if (a.size() != b.size()) return false;
      for (const auto& [k, v] : a)
        if (!b.count(k) || !b.at(k).same(v)) return false;
      return true;
    };
    const bool is_before = same(got, before), is_after = same(got, after);
    EXPECT_TRUE(is_before || is_after) << "a half-done reset after dying at step " << n << ": " << got.size() << " keys";
    saw_before = saw_before || is_before;
    saw_after = saw_after || is_after;
    if (code == 0) {
      EXPECT_TRUE(is_after);
    }
  }
  // Both outcomes must have occurred, or the loop would have proved nothing about the steps
  // between them.
  EXPECT_TRUE(saw_before);
  EXPECT_TRUE(saw_after);
}

TEST(StoreFile, AFailedCommitIsKeptAndWrittenWithTheNextOne) {
  TempDir d;
  const std::string path = d / "s.db";
  install_shim();
  {
    Opened o = open(path);
    Store& s = *o.store;
    s.set_int("a", 1);
    s.commit();
    g_fail_writes = true;
    s.set_int("b", 2);
    s.commit();
    s.erase_all();  // a reset that fails is kept whole, too
    s.set_int("b", 2);
    s.set_int("c", 3);
    s.commit();
    // Failed attempts are not counted; only the commit of "a" is.
    EXPECT_EQ(transactions(s), 1u);
    ASSERT_EQ(o.log.size(), 1u);  // logged once, not every frame
    EXPECT_NE(o.log[0].find("could not save settings"), std::string::npos) << o.log[0];
    g_fail_writes = false;
    s.set_int("d", 4);
    // Writes the failed reset together with the new key, in one transaction.
    s.commit();
    EXPECT_EQ(transactions(s), 2u);
    ASSERT_EQ(o.log.size(), 2u);
    EXPECT_NE(o.log[1].find("saved again"), std::string::npos) << o.log[1];
  }
  // Done after the store is closed, because its open files use the shim. The check below then
  // reads the file through the real VFS.
  sqlite3_vfs_unregister(&g_shim);
  Opened o = open(path);
  std::map<std::string, int> got;
  for (const auto& [k, v] : o.store->values()) got[k] = v.i;
  // "a" is gone because the failed reset was carried over with its clear, not just with the values
  // set after it.
  EXPECT_EQ(got, (std::map<std::string, int>{{"b", 2}, {"c", 3}, {"d", 4}}));
}

// --- bad files ----------------------------------------------------------------

std::string valid_store_bytes(const TempDir& d, int keys) {
  const std::string p = d / "valid.db";
  {
    Opened o = open(p);
    for (int i = 0; i < keys; ++i) o.store->set_string("key " + std::to_string(i), std::string(100, 'x'));
  }
  std::string bytes = slurp(p);
  fs::remove(p);
  return bytes;
}

// A sound SQLite file that is not a settings store, for the case where the integrity check alone
// would find nothing wrong.
std::string foreign_db_bytes(const TempDir& d) {
  const std::string p = d / "foreign.db";
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep me');", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::string bytes = slurp(p);
  fs::remove(p);
  return bytes;
}

// Lists the files moved aside, leaving out the -wal files that went with them. Sorted because a
// directory is read in no particular order.
std::vector<std::string> asides(const TempDir& d) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(d.path)) {
    std::string n = e.path().filename().string();
    if (n.rfind("settings.db.corrupt-", 0) == 0 && n.find("-wal") == std::string::npos) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(StoreFile, BadFilesAreMovedAsideAndTheAppStartsEmpty) {
  TempDir scratch;
  const std::string valid = valid_store_bytes(scratch, 200);
  // The overwritten-page case replaces bytes 4096 to 8191 and needs valid data left after them.
  ASSERT_GT(valid.size(), 8192u);
  std::string random(8192, 0);
  // A fixed formula and not a random generator, so a failure can be repeated: i = 0 gives byte 0
  // and i = 1 gives 0xBB.
  for (size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"random bytes", random},
      {"zero-filled", std::string(16384, '\0')},
      {"truncated in its first page", valid.substr(0, 1000)},
      {"truncated to half", valid.substr(0, valid.size() / 2)},
      {"a page overwritten", valid.substr(0, 4096) + std::string(4096, '\x5a') + valid.substr(8192)},
      {"a foreign database", foreign_db_bytes(scratch)},
      {"a text file", "these are not the settings you are looking for\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const std::string path = d / "settings.db";
    spit(path, c.bytes);
    {
      Opened o = open(path);
      ASSERT_NE(o.store->backend(), nullptr);
      EXPECT_TRUE(o.store->values().empty());
      ASSERT_EQ(o.log.size(), 1u);
      EXPECT_NE(o.log[0].find("moved it to"), std::string::npos) << o.log[0];
      EXPECT_NE(o.log[0].find("started with an empty store"), std::string::npos) << o.log[0];
      o.store->set_int("after", 1);  // the new store works
    }
    auto moved = asides(d);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(slurp(moved[0]), c.bytes);  // exactly as it was found
    EXPECT_NE(moved[0].find(".corrupt-20"), std::string::npos);
    // The second start must be quiet: the replacement is a normal store and is not moved aside
    // again.
    Opened o = open(path);
    EXPECT_TRUE(o.log.empty());
    EXPECT_EQ(o.store->get_int("after"), 1);
  }
}

TEST(StoreFile, AnEarlierMovedAsideCopyIsNeverOverwritten) {
  TempDir d;
  const std::string path = d / "settings.db";
  for (int i = 0; i < 3; ++i) {
    // From the second round on, this overwrites the fresh store that the previous round left at
    // the same path.
    spit(path, "bad file number " + std::to_string(i));
    Opened o = open(path);
    ASSERT_EQ(o.log.size(), 1u);
  }
  auto moved = asides(d);
  ASSERT_EQ(moved.size(), 3u);
  // Compared as a set, since the order of the names does not matter; three different contents show
  // that no copy replaced another.
  std::set<std::string> contents;
  for (const auto& m : moved) contents.insert(slurp(m));
  EXPECT_EQ(contents, (std::set<std::string>{"bad file number 0", "bad file number 1", "bad file number 2"}));
}

TEST(StoreFile, TheWalOfABadFileMovesAlongWithIt) {
  TempDir d;
  const std::string path = d / "settings.db";
  spit(path, std::string(8192, '\0'));
  // If this stayed behind, it would lie beside the new store under the name SQLite expects for
  // that store's own WAL.
  spit(path + "-wal", "the journal of the bad file");
  {
    Opened o = open(path);
    ASSERT_EQ(o.log.size(), 1u);
    o.store->set_int("after", 1);
  }
  auto moved = asides(d);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(slurp(moved[0] + "-wal"), "the journal of the bad file");
  Opened o = open(path);
  EXPECT_TRUE(o.log.empty());
  EXPECT_EQ(o.store->values().size(), 1u);
}

TEST(StoreFile, AStoreThatCannotBeOpenedIsReportedAndNotMoved) {
  TempDir d;
  fs::create_directory(d / "settings.db");  // a folder where the file should be
  std::vector<std::string> log;
  // Calls open_store_file directly because the helper open() treats a null backend as a failure.
  EXPECT_EQ(open_store_file(d / "settings.db", [&](const std::string& l) { log.push_back(l); }), nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("kept in memory only"), std::string::npos) << log[0];
  EXPECT_TRUE(asides(d).empty());
  EXPECT_TRUE(fs::is_directory(d / "settings.db"));
}

TEST(StoreFile, ANewStoreFileIsReadableByItsUserOnly) {
  TempDir d;
  // Neither "deep" nor "er" exists yet, so opening the store also has to create its parent
  // folders.
  const std::string path = d / "deep/er/settings.db";
  { open(path).store->set_string("nama", "Budi"); }
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(StoreFile, DefaultLocationFollowsXdgDataHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  // Copied into strings, because the pointers from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string keep_xdg = old_xdg ? old_xdg : "", keep_home = old_home ? old_home : "";
  setenv("HOME", "/home/anak", 1);
  struct {
    const char* xdg;
    const char* want;
  } cases[] = {
      {"/data/x", "/data/x/taman/demo/settings.db"},
      {nullptr, "/home/anak/.local/share/taman/demo/settings.db"},
      {"", "/home/anak/.local/share/taman/demo/settings.db"},
      {"relative/dir", "/home/anak/.local/share/taman/demo/settings.db"},  // not absolute: ignored
  };
  // An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME; only an
  // absolute path is used.
  for (const auto& c : cases) {
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
    else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_store_path("demo", "settings.db"), c.want) << (c.xdg ? c.xdg : "(unset)");
  }
  // Unset and empty are kept apart here: the old pointer tells whether the variable existed, which
  // the copied string cannot.
  if (old_xdg) setenv("XDG_DATA_HOME", keep_xdg.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  if (old_home) setenv("HOME", keep_home.c_str(), 1);
}

}  // namespace
}  // namespace taman::test

#include "store_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "escape.h"

namespace taman {

namespace {

namespace fs = std::filesystem;
using LogFn = std::function<void(const std::string&)>;

// PRAGMA application_id of a Taman settings store ("TAMN"), and its layout version.
constexpr int32_t kAppId = 0x54414d4e;
constexpr int kVersion = 1;

// One table of key, type and value. STRICT keeps every value exactly as bound;
// the checks keep each row's value of its declared type.
constexpr const char* kSchema =
    "CREATE TABLE settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value ANY,"
    " CHECK ((type = 'int' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    "     OR (type = 'float' AND typeof(value) IN ('real', 'null'))"
    "     OR (type = 'string' AND typeof(value) = 'text'))"
    ") STRICT, WITHOUT ROWID";

enum class Opened { Ok, Bad, Unavailable };

// A bad file is one SQLite cannot read as a database, or one that is not ours.
bool is_bad_file_code(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string errmsg(sqlite3* db, int rc) {
  const char* m = db ? sqlite3_errmsg(db) : nullptr;
  return m && *m ? std::string(m) : std::string(sqlite3_errstr(rc));
}

class Stmt {
 public:
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s_); }
  int prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(s_);
    s_ = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
  }
  sqlite3_stmt* get() const { return s_; }
  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Reads every row; false (with the reason) if a row is not one this store
// could have written.
bool read_rows(sqlite3* db, std::map<std::string, StoreValue>& out, std::string& why) {
  Stmt q;
  int rc = q.prepare(db, "SELECT key, type, value FROM settings");
  if (rc != SQLITE_OK) return why = errmsg(db, rc), false;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = q.get();
    const char* k = reinterpret_cast<const char*>(sqlite3_column_blob(s, 0));
    std::string key(k ? k : "", size_t(sqlite3_column_bytes(s, 0)));
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    std::string type(t ? t : "", size_t(sqlite3_column_bytes(s, 1)));
    StoreValue v;
    int vt = sqlite3_column_type(s, 2);
    if (type == "int" && vt == SQLITE_INTEGER) {
      sqlite3_int64 n = sqlite3_column_int64(s, 2);
      if (n < INT32_MIN || n > INT32_MAX) return why = "an int out of range", false;
      v.type = StoreType::Int;
      v.i = int32_t(n);
    } else if (type == "float" && (vt == SQLITE_FLOAT || vt == SQLITE_NULL)) {
      // SQLite keeps no NaN: a NaN is stored as NULL.
      v.type = StoreType::Float;
      v.f = vt == SQLITE_NULL ? std::nanf("") : float(sqlite3_column_double(s, 2));
    } else if (type == "string" && vt == SQLITE_TEXT) {
      v.type = StoreType::String;
      const char* b = reinterpret_cast<const char*>(sqlite3_column_blob(s, 2));
      v.s.assign(b ? b : "", size_t(sqlite3_column_bytes(s, 2)));
    } else {
      return why = "an entry of unknown type", false;
    }
    out[std::move(key)] = std::move(v);
  }
  if (rc != SQLITE_DONE) return why = errmsg(db, rc), false;
  return true;
}

class SqliteStore final : public StoreBackend {
 public:
  SqliteStore(sqlite3* db, std::string path, LogFn log) : db_(db), path_(std::move(path)), log_(std::move(log)) {}
  ~SqliteStore() override {
    retry();
    // Closes once the statements below are finalized; the last connection to
    // close checkpoints the WAL and removes it.
    sqlite3_close_v2(db_);
  }

  // Reads and checks every row; false (with the reason) if a row is not one
  // this store could have written.
  bool read_all(std::string& why) { return read_rows(db_, loaded_, why); }

  int prepare() {
    int rc = put_.prepare(db_, "INSERT OR REPLACE INTO settings(key, type, value) VALUES (?1, ?2, ?3)");
    if (rc == SQLITE_OK) rc = clear_.prepare(db_, "DELETE FROM settings");
    return rc;
  }

  std::map<std::string, StoreValue> load() override { return std::move(loaded_); }

  void commit(bool clear, const std::vector<std::pair<std::string, StoreValue>>& puts) override {
    // A batch that could not be written is kept and written with the next one.
    if (clear) {
      pending_.clear();
      pending_clear_ = true;
    }
    for (const auto& [k, v] : puts) pending_[k] = v;
    retry();
  }

  void checkpoint() override {
    retry();
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) report("checkpoint failed", rc);
  }

  uint64_t transactions() const override { return transactions_; }
  void set_log(std::function<void(const std::string&)> log) override { log_ = std::move(log); }
  void set_notice(std::function<void(const std::string&)> n) override { notice_ = std::move(n); }
  bool pending() const override { return pending_clear_ || !pending_.empty(); }

 private:
  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  int put(const std::string& key, const StoreValue& v) {
    sqlite3_stmt* s = put_.get();
    sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text(s, 2, store_type_name(v.type), -1, SQLITE_STATIC);
    switch (v.type) {
      case StoreType::Int: sqlite3_bind_int(s, 3, v.i); break;
      case StoreType::Float:
        if (std::isnan(v.f)) sqlite3_bind_null(s, 3);
        else sqlite3_bind_double(s, 3, double(v.f));
        break;
      case StoreType::String: sqlite3_bind_text64(s, 3, v.s.data(), v.s.size(), SQLITE_STATIC, SQLITE_UTF8); break;
    }
    int rc = sqlite3_step(s);
    put_.reset();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Writes whatever is pending in one transaction.
  void retry() {
    if (!pending_clear_ && pending_.empty()) return;
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && pending_clear_) {
      rc = sqlite3_step(clear_.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
      clear_.reset();
    }
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) rc = put(it->first, it->second);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const std::string why = errmsg(db_, rc);
      if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
      if (!failing_ && log_) log_("store: " + quoted_value(path_) + ": could not save settings; will retry (" + why + ")");
      failing_ = true;
      // Another program's lock passes; a file that cannot be written is said
      // once on the screen too.
      if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED && !noticed_ && notice_) {
        noticed_ = true;
        notice_("Settings cannot be saved: " + why);
      }
      return;
    }
    if (failing_ && log_) log_("store: " + quoted_value(path_) + ": settings saved again");
    failing_ = false;
    ++transactions_;
    pending_.clear();
    pending_clear_ = false;
  }

  void report(const std::string& what, int rc) {
    if (log_) log_("store: " + quoted_value(path_) + ": " + what + " (" + errmsg(db_, rc) + ")");
  }

  sqlite3* db_;
  std::string path_;
  LogFn log_, notice_;
  bool noticed_ = false;
  Stmt put_, clear_;
  std::map<std::string, StoreValue> loaded_;
  std::map<std::string, StoreValue> pending_;
  bool pending_clear_ = false;
  bool failing_ = false;
  uint64_t transactions_ = 0;
};

struct Attempt {
  Opened result = Opened::Unavailable;
  std::string why;
  std::unique_ptr<SqliteStore> store;
};

// A bad file's connection is closed without a checkpoint, so the file is moved
// aside exactly as it was found.
void close_untouched(sqlite3* db) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(db);
}

bool single_int(sqlite3* db, const char* sql, sqlite3_int64& out, int& rc) {
  Stmt q;
  rc = q.prepare(db, sql);
  if (rc != SQLITE_OK) return false;
  rc = sqlite3_step(q.get());
  if (rc != SQLITE_ROW) return false;
  out = sqlite3_column_int64(q.get(), 0);
  rc = SQLITE_OK;
  return true;
}

// The size of a file, or -1 when there is none.
long long file_size_or_none(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// An empty -wal holds no commits. Without a shared-memory index in use beside
// it (a connection in WAL mode always has one of 32 KB or more), no program is
// using it: it is what a full disk leaves at an open, and it is removed.
void remove_unused_empty_wal(const std::string& path) {
  const long long shm = file_size_or_none(path + "-shm");
  if (file_size_or_none(path + "-wal") != 0 || shm > 0) return;
  ::unlink((path + "-wal").c_str());
  if (shm == 0) ::unlink((path + "-shm").c_str());
}

// Stage 1: the file, made when missing (readable by its user only), and a
// connection to it.
sqlite3* connect(const std::string& path, Attempt& a) {
  std::error_code ec;
  auto st = fs::status(path, ec);
  if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
    a.why = "it is not a regular file";
    return nullptr;
  }
  if (!fs::exists(st)) {
    // The store holds a child's name: SQLite gives the journal files the same permissions.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  remove_unused_empty_wal(path);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    a.why = errmsg(db, rc);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  return db;
}

// Ends an attempt that failed with `code`: a bad file is closed untouched, to be moved aside.
Attempt failed(Attempt a, sqlite3* db, int code, std::string why) {
  a.result = is_bad_file_code(code) ? Opened::Bad : Opened::Unavailable;
  a.why = std::move(why);
  close_untouched(db);
  return a;
}

// Stage 2: looks before writing anything. Ok with `fresh` for an empty file,
// else the reason it cannot be used (Bad: move it aside).
Opened inspect(sqlite3* db, bool& fresh, int& rc, std::string& why) {
  {
    Stmt q;
    rc = q.prepare(db, "PRAGMA integrity_check");
    if (rc == SQLITE_OK) rc = sqlite3_step(q.get());
    if (rc != SQLITE_ROW) return why = errmsg(db, rc), is_bad_file_code(rc) ? Opened::Bad : Opened::Unavailable;
    std::string first(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
    if (first != "ok") return why = "integrity check: " + first, Opened::Bad;
  }
  sqlite3_int64 app_id = 0, version = 0, objects = 0;
  if (!single_int(db, "PRAGMA application_id", app_id, rc) || !single_int(db, "PRAGMA user_version", version, rc) ||
      !single_int(db, "SELECT count(*) FROM sqlite_schema", objects, rc))
    return why = errmsg(db, rc), is_bad_file_code(rc) ? Opened::Bad : Opened::Unavailable;
  fresh = objects == 0 && app_id == 0;
  if (!fresh && app_id != kAppId) return why = "not a Taman settings store", Opened::Bad;
  if (!fresh && version > kVersion)
    return why = "written by a newer version of taman (layout " + std::to_string(version) + ")", Opened::Unavailable;
  return Opened::Ok;
}

// Stage 3: WAL, every commit on the disk before it returns, and the rest.
// The WAL is checkpointed at scene loads and at quit; the automatic
// checkpoint only bounds its size and runs inside the end-of-frame commit.
// False (with the reason) only when WAL mode cannot be set; a setting that
// does not take is said once in `durable` and the store is used all the same.
bool configure(sqlite3* db, int& rc, std::string& why, std::string& durable) {
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return why = errmsg(db, rc), false;
  for (const char* sql : {"PRAGMA synchronous=FULL", "PRAGMA wal_autocheckpoint=1000", "PRAGMA trusted_schema=OFF"}) {
    const int r = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (r != SQLITE_OK && durable.empty()) durable = std::string(sql + 7) + " failed (" + errmsg(db, r) + ")";
  }
  // Read back: a pragma that is not understood is silently ignored.
  sqlite3_int64 sync = 0;
  int r = SQLITE_OK;
  std::string mode;
  {
    Stmt q;
    if (q.prepare(db, "PRAGMA journal_mode") == SQLITE_OK && sqlite3_step(q.get()) == SQLITE_ROW)
      if (const unsigned char* t = sqlite3_column_text(q.get(), 0)) mode = reinterpret_cast<const char*>(t);
  }
  if (durable.empty() && (!single_int(db, "PRAGMA synchronous", sync, r) || sync != 2))
    durable = "synchronous=FULL did not take";
  // A rollback journal (the web build has no WAL) is as durable with FULL;
  // one kept in memory, or none, is not.
  if (durable.empty() && (mode == "memory" || mode == "off"))
    durable = "the journal is " + quoted_value(mode) + ", not on the disk";
  return true;
}

// Stage 4: the layout of an empty file.
int create_layout(sqlite3* db, std::string& why) {
  std::string sql = std::string("BEGIN IMMEDIATE; ") + kSchema + "; PRAGMA application_id=" + std::to_string(kAppId) +
                    "; PRAGMA user_version=" + std::to_string(kVersion) + "; COMMIT;";
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    why = errmsg(db, rc);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return rc;
}

// Stage 5: the store on the connection, with every row read and checked.
Attempt load_store(Attempt a, sqlite3* db, const std::string& path, LogFn log) {
  // From here on nothing waits for a lock: a commit that finds the file
  // locked by another program is retried at the next frame.
  sqlite3_busy_timeout(db, 0);
  a.store = std::make_unique<SqliteStore>(db, path, log);
  if (!a.store->read_all(a.why)) {
    a.store.reset();  // closes; the WAL is checkpointed (nothing was written)
    a.result = Opened::Bad;
    return a;
  }
  const int rc = a.store->prepare();
  if (rc != SQLITE_OK) {
    a.why = errmsg(db, rc);
    a.store.reset();
    a.result = is_bad_file_code(rc) || (rc & 0xff) == SQLITE_ERROR ? Opened::Bad : Opened::Unavailable;
    return a;
  }
  a.result = Opened::Ok;
  return a;
}

Attempt try_open(const std::string& path, LogFn log) {
  Attempt a;
  sqlite3* db = connect(path, a);
  if (!db) return a;
  bool fresh = false;
  int rc = SQLITE_OK;
  std::string why, durable;
  const Opened seen = inspect(db, fresh, rc, why);
  if (seen != Opened::Ok) {
    a.result = seen;
    a.why = std::move(why);
    close_untouched(db);
    return a;
  }
  if (!configure(db, rc, why, durable)) return failed(std::move(a), db, rc, why);
  if (fresh && (rc = create_layout(db, why)) != SQLITE_OK) return failed(std::move(a), db, rc, why);
  a = load_store(std::move(a), db, path, log);
  if (a.result == Opened::Ok && !durable.empty() && log)
    log("store: " + quoted_value(path) + ": commits may not reach the disk before they return (" + durable +
        "); settings are saved all the same");
  return a;
}

// Renames `from` to `to` unless `to` exists; never replaces a file.
bool rename_no_replace(const std::string& from, const std::string& to, int& err) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  if (err != EINVAL && err != ENOSYS) return false;
  // The file system cannot rename without replacing: link, then unlink.
  if (::link(from.c_str(), to.c_str()) != 0) return err = errno, false;
  ::unlink(from.c_str());
  return true;
#else
  // No exclusive rename and no hard links (the web build's in-memory file
  // system, which one thread uses): look, then rename.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return err = EEXIST, false;
  if (::rename(from.c_str(), to.c_str()) != 0) return err = errno, false;
  return true;
#endif
}

// Moves a bad store file aside as FILE.corrupt-YYYYMMDD-HHMMSS (then -2, -3,
// ... if that name is taken), with its WAL beside it. Returns the new name.
std::string move_aside(const std::string& path, std::string& why) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".corrupt-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string to = n == 1 ? base : base + "-" + std::to_string(n);
    int err = 0;
    if (rename_no_replace(path, to, err)) {
      // The WAL and rollback journal belong to the bad file; the shared-memory
      // index is rebuilt from the WAL.
      for (const char* side : {"-wal", "-journal"}) {
        std::error_code ec;
        if (fs::exists(path + side, ec)) rename_no_replace(path + side, to + side, err);
      }
      ::unlink((path + "-shm").c_str());
      return to;
    }
    if (err != EEXIST) {
      why = std::strerror(err);
      return {};
    }
  }
  why = "too many earlier copies";
  return {};
}

}  // namespace

std::unique_ptr<StoreBackend> open_store_file(const std::string& path, std::function<void(const std::string&)> log) {
  auto say = [&](const std::string& l) {
    if (log) log(l);
  };
  const std::string shown = quoted_value(path);
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !fs::exists(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) {
      say("store: cannot create the folder of " + shown + " (" + ec.message() + "); settings are kept in memory only");
      return nullptr;
    }
  }
  for (int round = 0; round < 2; ++round) {
    Attempt a = try_open(path, log);
    if (a.result == Opened::Ok) return std::move(a.store);
    if (a.result == Opened::Unavailable || round == 1) {
      say("store: cannot open " + shown + " (" + a.why + "); settings are kept in memory only");
      return nullptr;
    }
    std::string why;
    std::string aside = move_aside(path, why);
    if (aside.empty()) {
      say("store: " + shown + " is not a readable settings store (" + a.why + ") and could not be moved aside (" + why +
          "); settings are kept in memory only");
      return nullptr;
    }
    say("store: " + shown + " is not a readable settings store (" + a.why + "); moved it to " + quoted_value(aside) +
        " and started with an empty store");
  }
  return nullptr;
}

namespace {
// A file name as the path of a "file:" URI.
std::string uri_path(const std::string& path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      out += char(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}
}  // namespace

namespace {

// Reads the rows through `db` (read only), checking that the file is ours.
bool read_settings(sqlite3* db, std::map<std::string, StoreValue>& out, std::string& why) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  sqlite3_int64 app_id = 0, objects = 0;
  int rc = SQLITE_OK;
  bool ok = single_int(db, "PRAGMA application_id", app_id, rc) &&
            single_int(db, "SELECT count(*) FROM sqlite_schema", objects, rc);
  if (!ok) why = errmsg(db, rc);
  else if (app_id != kAppId && !(app_id == 0 && objects == 0)) ok = false, why = "not a Taman settings store";
  else if (objects > 0) ok = read_rows(db, out, why);
  return ok;
}

bool open_and_read(const std::string& name, int flags, std::map<std::string, StoreValue>& out, std::string& why) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  const bool ok = rc == SQLITE_OK ? read_settings(db, out, why) : (why = errmsg(db, rc), false);
  close_untouched(db);
  return ok;
}

// A WAL without its shared-memory index (a store copied without its -shm):
// the file and its WAL are copied to a private folder and read there, so what
// the WAL holds is shown and nothing is made beside the store.
bool read_with_wal_copy(const std::string& path, std::map<std::string, StoreValue>& out, std::string& why) {
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / "taman-store-XXXXXX").string();
  if (ec || !::mkdtemp(tmpl.data()))
    return why = "its -wal holds changes that cannot be read here (no private folder to read them in)", false;
  const fs::path dir = tmpl, copy = dir / "store.db";
  fs::copy_file(path, copy, ec);
  if (!ec) fs::copy_file(path + "-wal", copy.string() + "-wal", ec);
  bool ok = false;
  if (ec) why = "its -wal holds changes that cannot be read here (" + ec.message() + ")";
  else ok = open_and_read(copy.string(), SQLITE_OPEN_READWRITE, out, why);
  fs::remove_all(dir, ec);
  return ok;
}

}  // namespace

bool read_store_file(const std::string& path, std::map<std::string, StoreValue>& out, std::string& why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return why = std::strerror(errno), false;
  if (!S_ISREG(st.st_mode)) return why = "it is not a regular file", false;
  // With no WAL beside it, or an empty one, every commit is in the file
  // itself: it is read as immutable, which makes no -wal or -shm file. A WAL
  // with its index is read through the usual read-only connection (the store
  // may be in use); one without is read from a copy.
  const long long wal = file_size_or_none(path + "-wal"), shm = file_size_or_none(path + "-shm");
  if (wal <= 0)
    return open_and_read("file:" + uri_path(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, out, why);
  if (shm <= 0) return read_with_wal_copy(path, out, why);
  return open_and_read(path, SQLITE_OPEN_READONLY, out, why);
}

std::string default_store_path(const std::string& app_id, const std::string& file) {
  fs::path base;
  // A relative $XDG_DATA_HOME is invalid and ignored.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".local" / "share";
  else base = ".";
  return (base / "taman" / app_id / file).string();
}

}  // namespace taman

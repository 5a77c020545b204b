// Opening links: hostile addresses are refused with one log line, allowed ones
// reach the opener unchanged, as one argument, with no shell in between.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "platform/link.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

class RecordingDevice : public HeadlessDevice {
 public:
  std::vector<std::string> opened;
  void open_url(const std::string& url) override { opened.push_back(url); }
};

const std::string kHostile[] = {
    "",
    "file:///etc/passwd",
    "FILE:///etc/passwd",
    "javascript:alert(1)",
    "JavaScript:alert(1)",
    "intent://scan/#Intent;scheme=zxing;end",
    "market://details?id=taman",
    "taman-app://open",
    "data:text/html,<script>alert(1)</script>",
    "ftp://example.com/",
    "example.com",
    "-https://example.com",
    "--help",
    " https://example.com",
    "\thttps://example.com",
    "\nhttps://example.com",
    "https://example.com/\r\nX-Injected: 1",
    "https://example.com/\n--new-window",
    std::string("https://example.com/\0evil", 25),
    "mailto:a@example.com\r\nbcc:b@example.com",
    "https://example.com/\x7f",
    "https://example.com/\xc2\x85next-line",
    "http:example.com",
    "https:/example.com",
};

const std::string kAllowed[] = {
    "https://example.com",
    "http://example.com/path?q=a b&c=d#frag",
    "HTTPS://EXAMPLE.COM/UPPER",
    "https://example.com/'quoted' \"twice\" $(touch x) `y` ; | & > <",
    "mailto:guru@example.com?subject=Halo Bu Guru&body=Nama saya Budi, kelas 2",
    "mailto:guru@example.com",
    "https://contoh.id/ünïcødé/日本語",
};

TEST(ServicesLink, HostileAddressesAreRefusedWithOneLogLine) {
  Harness h(R"({"objects":[]})");
  RecordingDevice dev;
  h.use_device(&dev);
  h.start();
  for (const std::string& url : kHostile) {
    SCOPED_TRACE(printable(url));
    const size_t logs = h.log_lines().size();
    EXPECT_FALSE(h.world->open_link(url));
    ASSERT_EQ(h.log_lines().size(), logs + 1);
    const std::string line = h.log_lines().back();
    EXPECT_NE(line.find("link refused"), std::string::npos) << line;
    for (char c : line) EXPECT_FALSE(c == '\n' || c == '\r' || c == '\0') << "raw control character in the log line";
  }
  EXPECT_TRUE(dev.opened.empty());
  EXPECT_EQ(h.world->trace().count("link"), 0u);
  h.use_device(nullptr);
}

TEST(ServicesLink, AllowedAddressesPassUnchanged) {
  Harness h(R"({"objects":[]})");
  RecordingDevice dev;
  h.use_device(&dev);
  h.start();
  for (const std::string& url : kAllowed) {
    EXPECT_TRUE(h.world->open_link(url)) << url;
    EXPECT_TRUE(h.world->trace().has("link", url)) << url;
  }
  EXPECT_EQ(dev.opened, std::vector<std::string>(std::begin(kAllowed), std::end(kAllowed)));
  EXPECT_TRUE(h.log_lines().empty());
  h.use_device(nullptr);
}

// A stand-in for xdg-open that writes each argument it got, NUL-terminated.
struct FakeOpener {
  fs::path dir, script, out, canary;
  FakeOpener() {
    char tmpl[] = "/tmp/taman-opener-XXXXXX";
    dir = mkdtemp(tmpl);
    script = dir / "fake-open";
    out = dir / "argv";
    canary = dir / "x";
    std::ofstream f(script);
    f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << out.string() << "'\n";
    f.close();
    chmod(script.c_str(), 0755);
  }
  ~FakeOpener() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> run(const std::string& url) {
    fs::remove(out);
    int pid = 0;
    if (!spawn_opener(url, script.string(), &pid)) return {"<not started>"};
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream f(out, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<std::string> args;
    std::string all = ss.str(), cur;
    for (char c : all) {
      if (c == '\0') args.push_back(std::exchange(cur, {}));
      else cur += c;
    }
    return args;
  }
};

TEST(ServicesLink, TheOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
  FakeOpener fake;
  // Run from the fake's folder: a shell would create "x" there for `$(touch x)`.
  const fs::path here = fs::current_path();
  fs::current_path(fake.dir);
  for (const std::string& url : kAllowed) EXPECT_EQ(fake.run(url), std::vector<std::string>{url});
  fs::current_path(here);
  EXPECT_FALSE(fs::exists(fake.canary));
}

TEST(ServicesLink, AMissingOpenerIsReportedNotFatal) {
  EXPECT_FALSE(spawn_opener("https://example.com", "/nonexistent/taman-no-such-opener"));
}

TEST(ServicesLink, TheOpenerIsNotWaitedFor) {
  // An opener that keeps running, as one that starts the browser in the foreground.
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(spawn_opener("5", "sleep"));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

}  // namespace
}  // namespace taman::test

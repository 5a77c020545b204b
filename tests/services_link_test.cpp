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
#include "platform/escape.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

class RecordingDevice : public HeadlessDevice {
 public:
  std::vector<std::string> opened;
  void open_url(const std::string& url) override { opened.push_back(url); }
};

// Hostile and odd addresses, each either refused by the engine or handed to
// the device exactly as written.
struct Address {
  std::string url;
  bool refused;
};
const std::string kLong = "https://example.com/" + std::string(4000, 'a');
const Address kAddresses[] = {
    // Schemes other than http, https and mailto.
    {"file:///etc/passwd", true},
    {"FILE:///etc/passwd", true},
    {"file://localhost/etc/shadow", true},
    {"javascript:alert(1)", true},
    {"JavaScript:alert(1)", true},
    {"vbscript:msgbox(1)", true},
    {"intent://scan/#Intent;scheme=zxing;end", true},
    {"intent:#Intent;action=android.intent.action.CALL;end", true},
    {"market://details?id=taman", true},
    {"taman-app://open", true},
    {"data:text/html,<script>alert(1)</script>", true},
    {"data:text/html;base64,PHNjcmlwdD4=", true},
    {"ftp://example.com/", true},
    {"tel:+620000000", true},
    {"sms:+620000000", true},
    {"ssh://example.com", true},
    {"smb://example.com/share", true},
    {"jar:file:///x.jar!/y", true},
    {"view-source:https://example.com", true},
    {"about:blank", true},
    {"ht tp://example.com", true},
    // No scheme, or a malformed web address.
    {"", true},
    {"example.com", true},
    {"//example.com", true},
    {"https", true},
    {":", true},
    {"http:example.com", true},
    {"https:/example.com", true},
    // Leading dashes and whitespace, which an opener could read as options.
    {"-https://example.com", true},
    {"--help", true},
    {"-a", true},
    {" https://example.com", true},
    {"\thttps://example.com", true},
    {"\xc2\xa0https://example.com", true},
    {"\xe2\x80\xaehttps://example.com", true},  // right-to-left override before the scheme
    // Control characters and newlines anywhere.
    {"\nhttps://example.com", true},
    {"java\tscript:alert(1)", true},
    {"https://example.com/\r\nX-Injected: 1", true},
    {"https://example.com/\n--new-window", true},
    {std::string("https://example.com/\0evil", 25), true},
    {"https://example.com/\x7f", true},
    {"https://example.com/\x08", true},
    {"https://example.com/\xc2\x85next-line", true},
    {"\x1b]8;;https://example.com\x07", true},
    {"mailto:a@example.com\r\nbcc:b@example.com", true},
    {"mailto:a@example.com\nbcc:b@example.com", true},
    // Mail attachments, which mail programs have filled from local files.
    {"mailto:a@example.com?attach=/etc/passwd", true},
    {"mailto:a@example.com?subject=x&attachment=~/.ssh/id_rsa", true},
    {"MAILTO:a@example.com?ATTACH=/etc/passwd", true},
    {"mailto:a@example.com?%61ttach=/etc/passwd", true},
    {"mailto:?attach=file:///etc/passwd", true},
    {"mailto:a@example.com?body=x;attach=/etc/passwd", true},
    // ... however it is encoded or separated.
    {"mailto:a@example.com?%09attach=/etc/passwd", true},
    {"mailto:a@example.com?attach%00=/etc/passwd", true},
    {"mailto:a@example.com?subject=x%3Fattach=/etc/passwd", true},
    {"mailto:a@example.com?subject=x?attach=/etc/passwd", true},
    {"mailto:a@example.com?%2561ttach=/etc/passwd", true},
    {"mailto:a@example.com?%252525252525252525252561ttach=/etc/passwd", true},
    {"mailto:a@example.com?attach%3D/etc/passwd", true},
    {"mailto:a@example.com?subject=x%26attachment%3D/etc/passwd", true},
    // Odd but openable: handed over unchanged, as one argument.
    {"https://example.com", false},
    {"http://example.com/path?q=a b&c=d#frag", false},
    {"HTTPS://EXAMPLE.COM/UPPER", false},
    {"https://example.com/'quoted' \"twice\" $(touch x) `touch x` ; touch x | touch x && touch x > x", false},
    {"https://user:secret@example.com/", false},
    {"https://google.com@evil.example/", false},
    {"https://ex\xd0\xb0mple.com/", false},  // a Cyrillic a
    {"https://xn--exmple-cua.com/", false},
    {"https://contoh.id/ünïcødé/日本語", false},
    {"http://[::1]:8080/", false},
    {"https://example.com/%0d%0aX-Injected:%201", false},
    {kLong, false},
    {"mailto:guru@example.com?subject=Halo Bu Guru&body=Nama saya Budi, kelas 2", false},
    {"mailto:guru@example.com", false},
    {"mailto:-oProxyCommand=x@example.com", false},
    {"mailto:a@example.com?subject=attach&body=attachment", false},
    {"mailto:a@example.com?subject=Sudah%20siap%3F&body=100%25%20benar", false},
};

std::vector<std::string> addresses(bool refused) {
  std::vector<std::string> out;
  for (const Address& a : kAddresses)
    if (a.refused == refused) out.push_back(a.url);
  return out;
}

TEST(ServicesLink, HostileAddressesAreRefusedWithOneLogLine) {
  Harness h(R"({"objects":[]})");
  RecordingDevice dev;
  h.use_device(&dev);
  h.start();
  EXPECT_GE(std::size(kAddresses), 50u);
  for (const std::string& url : addresses(true)) {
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
  for (const std::string& url : addresses(false)) {
    EXPECT_TRUE(h.world->open_link(url)) << url;
    EXPECT_TRUE(h.world->trace().has("link", url)) << url;
  }
  EXPECT_EQ(dev.opened, addresses(false));
  EXPECT_TRUE(h.log_lines().empty());
  h.use_device(nullptr);
}

// A stand-in for xdg-open that writes each argument it got, NUL-terminated.
struct FakeOpener {
  TempDir tmp{"taman-opener"};
  fs::path dir = tmp.path, script = dir / "fake-open", out = dir / "argv", canary = dir / "x";
  FakeOpener() {
    std::ofstream f(script);
    f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << out.string() << "'\n";
    f.close();
    chmod(script.c_str(), 0755);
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
  for (const std::string& url : addresses(false)) EXPECT_EQ(fake.run(url), std::vector<std::string>{url});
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

// A failed expectation never prints the child's name or attendance number.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "harness.h"
#include "platform/escape.h"
#include "platform/ui.h"

namespace taman::test {
namespace {

TEST(PlayScriptPrivacy, FailuresLeaveOutTheNameAndNumber) {
  Harness h(R"({"objects":[{"id":"hello","name":"Sapaan","components":[{"type":"text_label"}]}]})");
  h.start();
  h.store->set_string("nama", "Rahasia");
  h.store->set_string("absen", "17");
  h.find("Sapaan")->get<TextLabel>()->text = "Halo, Rahasia (17)!";
  auto fails = h.play(R"(expect store nama string Ani
expect store absen string 3
expect text Sapaan "Halo!"
expect field Sapaan text_label.text "x"
)");
  ASSERT_EQ(fails.size(), 4u);
  for (const auto& f : fails) {
    EXPECT_EQ(f.find("Rahasia"), std::string::npos) << f;
    EXPECT_EQ(f.find("17"), std::string::npos) << f;
  }
  EXPECT_NE(fails[2].find("Halo, ... (...)!"), std::string::npos) << fails[2];
}

// Names with quotes, backslashes and control characters, saved or only typed
// into an input field: neither the name nor any escaped form of it shows.
TEST(PlayScriptPrivacy, OddNamesSavedOrOnlyTypedNeverShow) {
  for (const std::string name : {"Si\"ti", "Ra\\hma \\n", "A\tB\nC", "Bu\x1b[31mdi", "\u00c9mile \"\\\""}) {
    SCOPED_TRACE(printable(name));
    Harness h(R"({"objects":[{"name":"Sapaan","components":[{"type":"text_label"}]},
                             {"name":"Isian","components":[{"type":"text_input"}]}]})");
    h.start();
    h.store->set_string("nama", name);
    const std::string typed = "X" + name + "Y";  // typed, not saved
    h.find("Sapaan")->get<TextLabel>()->text = "Halo, " + name + " dan " + typed + "!";
    h.find("Isian")->get<TextInput>()->text = typed;
    auto fails = h.play(R"(expect text Sapaan "Halo!"
expect field Sapaan text_label.text "x"
expect text Isian "x"
expect field Isian text_input.text "x"
)");
    ASSERT_EQ(fails.size(), 4u);
    const std::string dumped = nlohmann::json(name).dump();
    for (const std::string& f : fails)
      for (const std::string& form : {name, printable(name), one_line(name), dumped.substr(1, dumped.size() - 2)})
        EXPECT_EQ(f.find(form), std::string::npos) << f;
    EXPECT_NE(fails[0].find("got \"Halo, ... dan ...!\""), std::string::npos) << fails[0];
  }
}

}  // namespace
}  // namespace taman::test

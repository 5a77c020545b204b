// The tutorial's app: it passes `taman check` and its playtests, and every
// file snippet of docs/tutorial.md (and of docs/extending.md, from the
// own-component example) is the file it names, or a real part of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_taman.h"

namespace taman::test {
namespace {

const std::string kRoot = TAMAN_SOURCE_DIR;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(Tutorial, TheFirstAppPassesItsCheckAndItsPlaytests) {
  auto [check_rc, check_out] = run_taman("check " + kRoot + "/examples/first-app");
  EXPECT_EQ(check_rc, 0) << check_out;
  EXPECT_EQ(check_out, "");
  auto [test_rc, test_out] = run_taman("test " + kRoot + "/examples/first-app");
  EXPECT_EQ(test_rc, 0) << test_out;
  EXPECT_EQ(test_out, "passed  fruit.play\npassed  walk.play\n2 passed, 0 failed\n");
}

// Lines without their leading whitespace, and how much there was.
size_t indent(const std::string& l) {
  size_t i = l.find_first_not_of(' ');
  return i == std::string::npos ? l.size() : i;
}

// The snippet's lines appear in the file as a run of consecutive lines, all
// indented alike; the run's last line may end with the comma of a list.
bool appears_in(const std::vector<std::string>& snippet, const std::vector<std::string>& file) {
  for (size_t i = 0; i + snippet.size() <= file.size(); ++i) {
    const size_t pad = indent(file[i]) - std::min(indent(file[i]), indent(snippet[0]));
    const std::string ind(pad, ' ');
    bool all = true;
    for (size_t k = 0; k < snippet.size() && all; ++k) {
      const std::string want = snippet[k].empty() ? "" : ind + snippet[k];
      all = file[i + k] == want || (k + 1 == snippet.size() && file[i + k] == want + ",");
    }
    if (all) return true;
  }
  return false;
}

// A snippet marked "from FILE" is a run of the file's lines; one marked "the
// whole of FILE" is the file itself, and every file of the app is shown whole.
// With `every_file`, each file of that folder is shown whole.
void check_snippets(const std::string& doc_name, const std::string& every_file = "") {
  const auto doc = lines_of(kRoot + "/" + doc_name);
  ASSERT_FALSE(doc.empty());
  size_t checked = 0;
  std::set<std::string> whole;
  for (size_t i = 0; i < doc.size(); ++i) {
    if (doc[i].rfind("```", 0) != 0 || doc[i] == "```") continue;
    // A fenced block with a language: the line before names its file.
    const std::string marker = i > 0 ? doc[i - 1] : "";
    const std::string part = "<!-- from ", all = "<!-- the whole of ", outside = "<!-- outside the app: ", close = " -->";
    const bool is_part = marker.starts_with(part), is_whole = marker.starts_with(all);
    ASSERT_TRUE((is_part || is_whole || marker.starts_with(outside)) && marker.ends_with(close))
        << doc_name + ":" << i + 1 << ": a snippet without a <!-- from FILE --> or <!-- the whole of FILE --> line";
    std::vector<std::string> snippet;
    size_t j = i + 1;
    for (; j < doc.size() && doc[j] != "```"; ++j) snippet.push_back(doc[j]);
    ASSERT_LT(j, doc.size()) << doc_name + ":" << i + 1 << ": unclosed snippet";
    if (!is_part && !is_whole) {
      i = j;
      continue;
    }
    const size_t from = (is_part ? part : all).size();
    const std::string file = marker.substr(from, marker.size() - from - close.size());
    SCOPED_TRACE(doc_name + ":" + std::to_string(i + 1) + " from " + file);
    if (doc[i] == "```json") {
      std::string text;
      for (const auto& l : snippet) text += l + "\n";
      EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << "not JSON on its own";
    }
    const auto lines = lines_of(kRoot + "/" + file);
    ASSERT_FALSE(lines.empty()) << "cannot read " << file;
    if (is_whole) {
      EXPECT_EQ(snippet, lines) << file << " is not shown as it is";
      whole.insert(file);
    } else {
      EXPECT_TRUE(appears_in(snippet, lines)) << "not in " << file << " as written";
    }
    ++checked;
    i = j;
  }
  EXPECT_GE(checked, 6u);
  if (every_file.empty()) return;
  namespace fs = std::filesystem;
  for (const auto& e : fs::recursive_directory_iterator(kRoot + "/" + every_file)) {
    const std::string rel = fs::relative(e.path(), kRoot).generic_string();
    if (e.is_regular_file() && e.path().filename() != "scene.schema.json") {
      EXPECT_TRUE(whole.count(rel)) << rel << " is not shown whole in " << doc_name;
    }
  }
}

TEST(Tutorial, EverySnippetIsPartOfTheFileItNamesAndEveryFileIsShownWhole) {
  check_snippets("docs/tutorial.md", "examples/first-app");
}

TEST(Tutorial, TheExtendingGuideShowsTheExampleProjectsFilesAsTheyAre) { check_snippets("docs/extending.md"); }

}  // namespace
}  // namespace taman::test

// The flat document the scene loader reads: the same values as nlohmann's
// DOM of the same text, and the same "invalid JSON" line for a bad one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"

namespace taman::test {
namespace {

TEST(JsonDoc, ReadsAsTheDomDoes) {
  const char* texts[] = {
      R"({"b":1,"a":[1,-2,3.5,true,false,null,"x"],"c":{}})",
      // Equal keys: the last counts, in its sorted place; nested the same way.
      R"({"k":1,"j":{"z":1,"a":2,"z":[3]},"k":[{},[],{"k":"v","k":"w"}]})",
      // Keys sorted by their bytes: upper case, escapes, UTF-8 and an empty key.
      R"({"b":0,"B":1,"\u00e9":2,"é2":3,"":4,"a\"b":5,"a\u0000b":6,"\ud83d\ude00":7})",
      // Numbers at the edges of their kinds.
      R"([18446744073709551615,18446744073709551616,-9223372036854775808,-0,-0.0,1e308,5e-324,0.1])",
      R"([[],{},[[]],[{}],"",[[[1],[2,[3]]],4]])",
      R"("just a string")",
      "\xEF\xBB\xBF  {\"bom\": true}  ",
      "17",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    JsonDoc doc;
    std::string err;
    ASSERT_TRUE(parse_json_text(t, "t.json", doc, err)) << err;
    const nlohmann::json dom = nlohmann::json::parse(t);
    EXPECT_EQ(doc.root().to_json(), dom);
    EXPECT_EQ(doc.root().to_json().dump(), dom.dump());
    if (dom.is_object()) {  // member order, size and lookup as the DOM's
      std::vector<std::string> keys, want;
      for (const JsonDoc::Entry m : doc.root().members()) keys.emplace_back(m.key);
      for (auto it = dom.begin(); it != dom.end(); ++it) want.push_back(it.key());
      EXPECT_EQ(keys, want);
      EXPECT_EQ(doc.root().size(), dom.size());
      for (const std::string& k : want) EXPECT_EQ(doc.root().find(k).to_json(), dom.at(k)) << k;
      EXPECT_FALSE(doc.root().find("nope").valid());
    }
  }
}

TEST(JsonDoc, ABadTextIsTheSameLocatedLine) {
  const char* texts[] = {"", "{", R"({"a":1,})", "[1 2]", "{\"a\":\"\x01\"}", "[\"\xC3\x28\"]", R"(["\ud800"])",
                         "[1e999]", "{\"a\":-}", "[1] x", "\xEF\xBB"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    JsonDoc doc;
    nlohmann::json dom;
    std::string flat_err, dom_err;
    EXPECT_FALSE(parse_json_text(t, "t.json", doc, flat_err));
    EXPECT_FALSE(parse_json_text(t, "t.json", dom, dom_err));
    EXPECT_EQ(flat_err, dom_err);
    EXPECT_EQ(flat_err.rfind("t.json:", 0), 0u) << flat_err;
  }
}

}  // namespace
}  // namespace taman::test

// The register of settings keys and `taman keys`.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/settings_keys.h"
#include "run_taman.h"

namespace taman {
namespace {

// Checks the register of settings keys against this hand-written table, then the printed listing
// against the register. The table is compared as a whole map, so adding, removing or retyping a
// key means changing it here too.
const std::map<std::string, StoreType> kTable = {
    {"sound", StoreType::Int},          {"voicevolume", StoreType::Float}, {"musicvolume", StoreType::Float},
    {"volume", StoreType::Float},       {"volumeefek", StoreType::Float},  {"bgm_volume", StoreType::Float},
    {"volume_bgm", StoreType::Int},     {"pos_materi", StoreType::Int},    {"nama", StoreType::String},
    {"absen", StoreType::String},       {"informasi_awal", StoreType::Int}, {"score", StoreType::Float},
    {"reward", StoreType::Int},
};

TEST(SettingsKeys, EveryKeyOnceWithItsOneType) {
  std::map<std::string, StoreType> got;
  for (const SettingsKey& k : settings_keys()) {
    EXPECT_TRUE(got.emplace(k.name, k.type).second) << k.name << " is listed twice";
    // Compares addresses: the lookup must return the register's own element, not an equal copy.
    EXPECT_EQ(find_settings_key(k.name), &k);
  }
  EXPECT_EQ(got, kTable);
  EXPECT_EQ(find_settings_key("jawaban"), nullptr);
}

TEST(SettingsKeys, KeysCommandListsEachKeyWithTypeAndWriters) {
  test::Output r = test::run_taman("keys");
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.out;
  EXPECT_NE(out.find("KEY"), std::string::npos);
  for (const SettingsKey& k : settings_keys()) {
    // The newline and the space pin the whole name at a line start; a bare "volume" would also
    // match inside "musicvolume".
    std::string head = std::string("\n") + k.name + " ";
    size_t at = out.find(head);
    // Must stop the test here, since substr throws when its start is npos.
    ASSERT_NE(at, std::string::npos) << k.name;
    size_t end = out.find("read by:", at);
    // Cutting at the first "read by:" after the name keeps later keys' types and writers from
    // satisfying the checks below.
    std::string block = out.substr(at, end - at);
    EXPECT_NE(block.find(store_type_name(k.type)), std::string::npos) << k.name;
    EXPECT_NE(block.find(std::string("written by: ") + k.written_by), std::string::npos) << k.name;
  }
}

}  // namespace
}  // namespace taman

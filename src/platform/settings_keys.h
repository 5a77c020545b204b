#pragma once
// The register of every settings key the kit uses under a fixed name, with
// its one type. Components take their fixed keys from here.
#include <span>

#include "store.h"

namespace taman {

struct SettingsKey {
  const char* name;
  StoreType type;
  const char* written_by;
  const char* read_by;
  const char* meaning;
};

namespace keys {
inline constexpr const char* sound = "sound";
inline constexpr const char* voicevolume = "voicevolume";
inline constexpr const char* musicvolume = "musicvolume";
inline constexpr const char* volume = "volume";
inline constexpr const char* volumeefek = "volumeefek";
inline constexpr const char* bgm_volume = "bgm_volume";
inline constexpr const char* volume_bgm = "volume_bgm";
inline constexpr const char* pos_materi = "pos_materi";
inline constexpr const char* nama = "nama";
inline constexpr const char* absen = "absen";
inline constexpr const char* informasi_awal = "informasi_awal";
inline constexpr const char* score = "score";
inline constexpr const char* reward = "reward";
}  // namespace keys

// Every registered key, in the register's order.
std::span<const SettingsKey> settings_keys();
// The entry of a key, or null if it is not registered.
const SettingsKey* find_settings_key(const char* name);
// Keys whose values never appear in a log line or trace ("nama", "absen").
bool is_private_key(const std::string& name);

}  // namespace taman

/*
 * Holds the fixed table of settings keys, each with its type and a description of who writes and
 * reads it, and answers lookups in it. The table is constant data, so the span and the entry
 * pointers handed out stay valid for the whole run and are not owned by the caller. No stored
 * value is touched here.
 */
#include "settings_keys.h"

#include <cstring>
#include <string>

namespace taman {

namespace {
// The type has to match the Store setter and getter used on the key, because Store converts
// nothing. bgm_volume is a Float and volume_bgm an Int: get_float on a stored volume_bgm of 1
// returns 0.0, not 1.0.
constexpr SettingsKey kKeys[] = {
    {keys::sound, StoreType::Int, "loading (start-up task): 0 at every start of the app", "none",
     "sound setting, 0 after every start"},
    {keys::voicevolume, StoreType::Float, "loading (start-up task): 1.0 at every start", "none",
     "voice volume default"},
    {keys::musicvolume, StoreType::Float, "loading (start-up task): 1.0 at every start", "none",
     "music volume default"},
    {keys::volume, StoreType::Float, "loading (start-up task): 1.0 at every start", "none", "general volume default"},
    {keys::volumeefek, StoreType::Float, "loading (start-up task): 0.7 at every start", "none",
     "sound-effect volume default"},
    {keys::bgm_volume, StoreType::Float,
     "sound_volume: 1.0 once before its first frame; sound_setting.set_volume: 1.0 when the stored value is 0.0, "
     "else 0.0",
     "sound_volume and sound_setting, each frame", "volume of the background music actually applied, 1.0 on or 0.0 off"},
    {keys::volume_bgm, StoreType::Int, "bgm: 1 once before its first frame; del_perf.reset writes it back",
     "del_perf.reset (to carry it over)", "music flag; survives a preference reset"},
    {keys::pos_materi, StoreType::Int, "nav_menu: the index of the page it shows, after every page change, unless no_perf",
     "nav_menu, once before its first frame, unless no_perf", "the material page last shown"},
    {keys::nama, StoreType::String, "del_perf.reset writes it back; otherwise a set_perf configured with this key",
     "del_perf.reset (to carry it over); a get_perf configured with this key",
     "a name entered by the user; survives a preference reset"},
    {keys::absen, StoreType::String, "del_perf.reset writes it back; otherwise a set_perf configured with this key",
     "del_perf.reset (to carry it over); a get_perf configured with this key",
     "an attendance number entered by the user, stored as text; survives a preference reset"},
    {keys::informasi_awal, StoreType::Int, "informasi_awal: 1 once before its first frame", "informasi_awal",
     "first-run flag: 1 once the first-run panel has been started"},
    {keys::score, StoreType::Float, "skor: its score, every frame", "none (a get_perf configured with this key)",
     "the score of the current or last exercise"},
    {keys::reward, StoreType::Int,
     "myads: 1 each time its reward path (showinterstitialreward, also via inters_showreward) shows a loaded "
     "full-screen ad",
     "none", "mark that such an ad was shown"},
};
}  // namespace

std::span<const SettingsKey> settings_keys() { return kKeys; }

// Compares characters, not addresses, so a name built at run time is found too. The match is exact
// and case-sensitive, and `name` must not be null, since strcmp reads it.
const SettingsKey* find_settings_key(const char* name) {
  for (const auto& k : kKeys)
    if (std::strcmp(k.name, name) == 0) return &k;
  return nullptr;
}

// The register has no column for privacy, so a new key with a personal value must be added here as
// well as to kKeys.
bool is_private_key(const std::string& name) { return name == keys::nama || name == keys::absen; }

}  // namespace taman

/*
 * Carries a trigger's moment to the ad manager: each action looks the manager up by object name,
 * makes one call on it, and does nothing more when the lookup fails. A banner request first turns
 * its stored enum numbers into the scene names the manager takes as strings. No manager pointer is
 * kept between actions.
 */
#include "triggers.h"

#include <algorithm>
#include <vector>

#include "myads.h"
#include "platform/ads.h"
#include "platform/escape.h"
#include "platform/world.h"

namespace taman {

namespace {
// A table's scene names by their stored numbers, in the order of the numbers.
template <class Entry>
std::vector<EnumName> stored_names(std::span<const Entry> table) {
  std::vector<EnumName> out;
  for (const Entry& e : table) out.push_back({e.scene_name, e.stored});
  std::sort(out.begin(), out.end(), [](const EnumName& a, const EnumName& b) { return a.value < b.value; });
  return out;
}

// The enumerator's name, or the stored value's digits when it is none.
template <class E>
std::string name_of(E v) {
  // A number with no entry still gives text: a field left at 0 matches no banner position and
  // becomes "0".
  for (const EnumName& n : enum_names(v))
    if (n.value == static_cast<int>(v)) return n.name;
  return std::to_string(static_cast<int>(v));
}
}  // namespace

std::span<const EnumName> enum_names(banner_req::pos) {
  // Built on the first call and kept for good, so the returned span stays valid.
  static const std::vector<EnumName> names = stored_names(banner_positions());
  return names;
}
std::span<const EnumName> enum_names(banner_req::size) {
  static const std::vector<EnumName> names = stored_names(banner_sizes());
  return names;
}

myads* find_myads(const Component& from) {
  Object* o = from.world().find("myads");
  myads* m = o ? o->get<myads>() : nullptr;
  if (!m)
    from.world().log(from.type().name + " on " + quoted_value(from.object().name()) + ": no \"myads\" in scene \"" +
                     printable(from.world().scene_name()) + "\"; nothing was asked");
  return m;
}

void banner_req::banner_request() {
  myads* m = find_myads(*this);
  if (!m) return;
  m->posisibaner = name_of(posisibanner);
  // Looked up again before each step; if that fails midway, the request stops with the position
  // already written.
  if (!(m = find_myads(*this))) return;
  m->sizebaner = name_of(sizebanner);
  if (!(m = find_myads(*this))) return;
  m->reqbanner();
}

void banner_show::act() {
  if (myads* m = find_myads(*this)) m->showbanner();
}

void banner_destroy::act() {
  if (myads* m = find_myads(*this)) m->destroybanner();
}

void inters_req::act() {
  if (myads* m = find_myads(*this)) m->reqinterstitial();
}

void inters_destroy::act() {
  if (myads* m = find_myads(*this)) m->destroyinterstitial();
}

void video_req::act() {
  if (myads* m = find_myads(*this)) m->reqvideoreward();
}

void inters_show::act() {
  if (myads* m = find_myads(*this)) m->showinterstitial();
}

void inters_showrep::count() {
  // With repmax 3, rep goes to 1 and 2 and returns; the third moment sets it back to 0 and asks.
  // The count restarts even when no manager is found.
  if (++rep < repmax) return;
  rep = 0;
  if (myads* m = find_myads(*this)) m->showinterstitial();
}

void inters_showreward::act() {
  if (myads* m = find_myads(*this)) m->showinterstitialreward();
}

void video_show::loadvideo() {
  if (myads* m = find_myads(*this)) m->showvideoreward();
}

}  // namespace taman

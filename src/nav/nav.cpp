/*
 * Moves through pages that are child objects, in two independent ways. In a page set, set_active
 * takes a signed step, updates urutan, switches the children and stores the index, while the label
 * and the buttons' visibility follow by reading urutan each frame. In a swipe view, update
 * rebuilds the page positions, records the bar while it is held, and otherwise eases it toward the
 * page whose window holds scroll_pos. Its next and prev only choose a new scroll_pos from the
 * positions of the latest update, which then does the moving.
 */
#include "nav.h"

#include <cstdint>
#include <string>

#include "platform/escape.h"
#include "platform/physics2d.h"
#include "platform/settings_keys.h"
#include "platform/sprite.h"
#include "platform/world.h"

namespace taman {

namespace {

// Expects a number counted from 1, so callers add 1 to their index and pass 0 and 0 when there are
// no pages.
std::string page_text(int shown, int count) { return std::to_string(shown) + " / " + std::to_string(count); }

}  // namespace

// --- nav_menu -------------------------------------------------------------------

void nav_menu::declare(Decl<nav_menu>& d) {
  d.doc("A page set: its direct children are the pages, one shown at a time; remembers the page under \"pos_materi\".");
  d.field("urutan", &nav_menu::urutan, "index of the page shown (0 is the first); the stored page is added to it at start");
  d.field("no_perf", &nav_menu::no_perf, "true: neither reads nor writes the stored page \"pos_materi\"");
  d.field("no_reapet", &nav_menu::no_reapet, "true: stepping past the last page shows hasil and hides the page set instead of wrapping");
  d.field("hasil", &nav_menu::hasil, "the object shown after the last page when no_reapet is true");
  d.field("nomor", &nav_menu::nomor, "optional label that shows the page number as \"k / n\"");
  d.op("set_active", &nav_menu::set_active);
}

// The argument is a step, not a page index, and a step of 0 shows the current page again. A wrap
// drops the excess: with 4 pages, +1 from index 3 gives 0, -1 from 0 gives 3, and +3 from 2 gives
// 0, not 1.
void nav_menu::set_active(int a) {
  const int n = page_count();
  if (n == 0) return;  // no pages: nothing to show, nothing stored
  // Wide arithmetic, so that a stored index near the int limits cannot overflow.
  const int64_t next = int64_t(urutan) + a;
  if (next < 0) {
    urutan = n - 1;
  } else if (next > n - 1) {
    if (no_reapet) {
      if (Object* h = hasil.get()) h->set_active(true);
      // There is no return here: the steps below still run on the hidden set, so the current page
      // stays selected and its index is stored.
      object().set_active(false);
      // urutan stays where it was (added, then subtracted again)
    } else {
      urutan = 0;
    }
  } else {
    urutan = int(next);
  }
  // Every page hidden, then the current one shown; on a snapshot, since a
  // page's hooks may move pages around.
  std::vector<ObjRef> pages;
  pages.reserve(size_t(n));
  for (Object* c : object().children()) pages.push_back(c->ref());
  for (const ObjRef& p : pages)
    if (Object* o = p.get()) o->set_active(false);
  // The no_reapet branch leaves urutan unchecked, so a negative scene value can get here: -1 with
  // a step of 5 over 3 pages gives 4, past the end. The cast would turn -1 into a huge index.
  if (urutan >= 0)
    if (Object* shown = object().child(size_t(urutan))) shown->set_active(true);
  // The key is the same for each page set without no_perf, so the last one to step decides the
  // page stored.
  if (!no_perf) world().store().set_int(keys::pos_materi, urutan);
}

// The stored index is passed as a step: with urutan 0 and 2 stored, page index 2 is shown; with
// urutan 1 it would be 3. An index past the end wraps to 0 or, under no_reapet, brings up hasil.
void nav_menu::start() { set_active(no_perf ? 0 : world().store().get_int(keys::pos_materi)); }

void nav_menu::update() {
  if (TextLabel* l = nomor.get()) {
    const int n = page_count();
    l->set_text(n == 0 ? page_text(0, 0) : page_text(urutan + 1, n));
  }
}

void nav_menu::check(CheckCtx& ctx) const {
  if (object().child_count() == 0) ctx.error(*this, "", "a page set needs at least one page (a child object)");
}

// --- nav_control ----------------------------------------------------------------

void nav_control::declare(Decl<nav_control>& d) {
  d.doc("A navigation button: steps its page sets by kontrol when released; named \"kanan\" or \"kiri\" it hides at the ends.");
  d.required("nav_menu", &nav_control::nav_menu, "the page sets this button steps, each an object with nav_menu");
  d.field("kontrol", &nav_control::kontrol, "pages to step: positive for a next button, negative for a previous button");
  d.field("untouch", &nav_control::untouch, "true: a pointer release on the button does nothing");
  d.field("no_collider", &nav_control::no_collider, "true: the button never hides itself");
  d.op("control", &nav_control::control);
}

void nav_control::control() {
  // The class name is written in full because the member nav_menu hides it inside this class.
  std::vector<CompRef<::taman::nav_menu>> sets = nav_menu;  // a step may change the list
  for (const auto& m : sets)
    if (auto* p = m.get()) p->set_active(kontrol);
}

void nav_control::pointer_up() {
  // untouch blocks the release only; the control operation still steps the page sets.
  if (!untouch) control();
}

void nav_control::update() {
  if (no_collider || nav_menu.empty()) return;
  // The first page set alone decides, even when the others stand on different pages.
  const auto* first = nav_menu[0].get();
  if (!first) return;
  const std::string& name = object().name();
  bool shown;
  // With 4 pages, "kanan" shows at indexes 0 to 2 and "kiri" at 1 to 3. With no pages, "kanan"
  // hides, since 0 is not below -1.
  if (name == "kanan") shown = first->urutan < first->page_count() - 1;
  else if (name == "kiri") shown = first->urutan > 0;
  else return;
  // Drawing and collider are switched while the object stays active, so this update keeps running
  // and can bring the button back.
  if (Sprite* s = get<Sprite>()) s->set_drawn(shown);
  if (BoxCollider2D* b = get<BoxCollider2D>()) b->set_enabled(shown);
}

void nav_control::check(CheckCtx& ctx) const {
  const std::string& name = object().name();
  // Other names are exempt because update leaves their sprite and collider alone.
  if (name != "kanan" && name != "kiri") return;
  if (nav_menu.empty()) ctx.error(*this, "nav_menu", "a button named " + quoted_value(name) + " needs at least one page set");
  if (!get<Sprite>()) ctx.error(*this, "", "a button named " + quoted_value(name) + " needs a sprite on its object");
  if (!get<BoxCollider2D>()) ctx.error(*this, "", "a button named " + quoted_value(name) + " needs a box_collider_2d on its object");
}

// --- swipe_control --------------------------------------------------------------

void swipe_control::declare(Decl<swipe_control>& d) {
  d.doc("A swipe view on a scroll view's content whose children are the pages: snaps the bar to the nearest page when let go.");
  d.required("nomor", &swipe_control::nomor, "label that shows the page number as \"k / n\"");
  d.required("scrollbar", &swipe_control::scrollbar, "the object with the scroll view's scroll bar");
  d.state("scroll_pos", &swipe_control::scroll_pos);
  d.state("pos", &swipe_control::pos);
  d.state("posisi", &swipe_control::posisi);
  d.op("next", &swipe_control::next).op("prev", &swipe_control::prev);
}

void swipe_control::update() {
  const int n = int(object().child_count());
  pos.assign(size_t(n), 0.0f);
  if (TextLabel* l = nomor.get()) l->set_text(n == 0 ? page_text(0, 0) : page_text(posisi + 1, n));
  // With one page d is infinite and its position 0 × ∞ is NaN: no window holds
  // anything, so the view never snaps.
  const float d = 1.0f / float(n - 1);
  // Five pages give d = 0.25 and positions 0, 0.25, 0.5, 0.75 and 1.
  for (int i = 0; i < n; ++i) pos[size_t(i)] = d * float(i);
  ScrollBar* bar = scrollbar.get();
  if (!bar) return;
  const Input& in = world().input();
  bool held = in.pointer_down;
  for (const Touch& t : in.touches)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled) held = true;
  if (held) {
    // Easing waits while the bar is held, so it does not pull against the drag; the last value
    // recorded here picks the page after release. It also overwrites a target set by next or prev
    // during a press.
    scroll_pos = bar->value;
    return;
  }
  for (int i = 0; i < n; ++i) {
    const float p = pos[size_t(i)];
    // Each window reaches half a step to both sides, ends excluded. With d = 0.25, a scroll_pos of
    // 0.6 lies between 0.375 and 0.625 and picks index 2; exactly 0.625 picks no page and the bar
    // stays put.
    if (scroll_pos < p + d / 2 && scroll_pos > p - d / 2) {
      // Covers 30% of the remaining distance per frame, so the speed depends on the frame rate:
      // from 0.6 toward 0.5 the bar goes to 0.57, then 0.549.
      bar->set_value(bar->value + (p - bar->value) * 0.3f);
      posisi = i;
    }
  }
}

void swipe_control::check(CheckCtx& ctx) const {
  if (object().child_count() == 0) ctx.error(*this, "", "a swipe view needs at least one page (a child object)");
}

void swipe_control::next() {
  // The cast to int comes before the subtraction: before the first update pos is empty, and an
  // unsigned 0 - 1 would wrap to a huge value and let the index through.
  if (posisi < int(pos.size()) - 1) {
    ++posisi;
    scroll_pos = pos[size_t(posisi)];
  }
}

void swipe_control::prev() {
  if (posisi >= 1) {
    --posisi;
    // Pages removed since the last frame may have taken that position away.
    if (size_t(posisi) < pos.size()) scroll_pos = pos[size_t(posisi)];
  }
}

}  // namespace taman

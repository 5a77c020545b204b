#pragma once
// Page navigation: page sets (`nav_menu`) whose direct children are the pages,
// stepped by navigation buttons (`nav_control`) and remembered under
// "pos_materi"; and the swipe view (`swipe_control`) that snaps a scroll
// view's bar to the nearest page once the pointer is up.
#include <vector>

#include "platform/component.h"
#include "platform/ui.h"
#include "platform/widgets.h"

namespace taman {

// A page set: exactly one child (page) active at a time.
class nav_menu : public Component {
 public:
  int urutan = 0;
  bool no_perf = false;
  bool no_reapet = false;
  ObjRef hasil;
  CompRef<TextLabel> nomor;

  // Moves the page set by `a` pages, wrapping at the ends (or giving way to
  // `hasil` past the last page when `no_reapet`), and stores the page shown.
  void set_active(int a);
  // The number of pages: the children of the page set's own object, now.
  int page_count() const { return int(object().child_count()); }

  void start() override;
  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<nav_menu>& d);
};

// A next or previous button for one or more page sets; named "kanan" or
// "kiri", it hides itself at the last or first page of its first page set.
class nav_control : public Component {
 public:
  std::vector<CompRef<::taman::nav_menu>> nav_menu;
  int kontrol = 0;
  bool untouch = false;
  bool no_collider = false;

  // Steps every page set of the list, in order, by `kontrol`.
  void control();

  void pointer_up() override;
  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<nav_control>& d);
};

// On the content object of a scroll view whose children are the pages: shows
// the page number and, while the pointer is up, eases the bar to a page.
class swipe_control : public Component {
 public:
  CompRef<TextLabel> nomor;
  CompRef<ScrollBar> scrollbar;
  float scroll_pos = 0;
  std::vector<float> pos;
  int posisi = 0;

  void next();
  void prev();

  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<swipe_control>& d);
};

}  // namespace taman

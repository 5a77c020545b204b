#pragma once
// Adds points to a score counter: on a pointer release (when `ondown`) or
// through its operations.
#include "platform/component.h"
#include "platform/score_counter.h"
#include "platform/trigger_switches.h"

namespace taman {

// Its ondown switch acts on the release.
class skor_add : public Switched<skor_add, ActAt<At::PointerUp, When::OnDown>> {
 public:
  CompRef<ScoreCounter> skor;  // the counter (an object carrying `skor`)
  int add_score = 0;

  void Add_Score() { add(add_score); }
  void Add_Score_kondisi(bool benar) {
    if (benar) add(add_score);
  }
  void add_skor_baru(int n) { add(n); }
  void act() { Add_Score(); }

  static void declare(Decl<skor_add>& d) {
    d.doc("Adds `add_score` (or a given number) to the `score` of its `skor` counter.");
    d.group<TriggerSwitches>(TriggerSwitches::OnDown);
    d.describe("ondown", "true: a pointer release on the object adds add_score");
    d.required("skor", &skor_add::skor, "the object whose skor counter gets the points");
    d.field("add_score", &skor_add::add_score, "points added by Add_Score and Add_Score_kondisi");
    d.op("Add_Score", &skor_add::Add_Score);
    d.op("Add_Score_kondisi", &skor_add::Add_Score_kondisi);
    d.op("add_skor_baru", &skor_add::add_skor_baru);
  }

 private:
  // A negative n lowers the score, as no limit is applied. If the counter is gone, the points are
  // dropped silently.
  void add(int n) {
    if (ScoreCounter* c = skor.get()) c->score += static_cast<float>(n);
  }
};

}  // namespace taman

#pragma once
// The score counter: shows `score` on its object's label and stores it under
// "score" every frame. Other components add to `score` directly.
#include <string>

#include "platform/score_counter.h"

namespace taman {

class skor : public ScoreCounter {
 public:
  std::string teks_after;  // appended after the number
  float scorebaru = 0;     // the percentage of 80 points, in "puzzle bagan" only

  void update() override;
  void check(CheckCtx& ctx) const override;

  // The text shown for a score: in "puzzle bagan" the truncated percentage of
  // 80 points (single precision), elsewhere the score itself.
  static std::string text_for(float score, bool puzzle_bagan, float& scorebaru);

  static void declare(Decl<skor>& d) {
    d.doc("Score counter: shows `score` followed by `teks_after` and stores it under \"score\" every frame.");
    d.field("score", &ScoreCounter::score, "the current score, in points; other components add to it");
    d.field("teks_after", &skor::teks_after, "text shown after the number on the label");
    d.state("scorebaru", &skor::scorebaru);
  }
};

}  // namespace taman

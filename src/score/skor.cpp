/*
 * Turns the score into label text and stores the raw score on every update. The stored value stays
 * in points even in the scene that shows a percentage.
 */
#include "skor.h"

#include <cmath>

#include "platform/format.h"
#include "platform/settings_keys.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace taman {

namespace {
constexpr const char* kPercentScene = "puzzle bagan";
}

std::string skor::text_for(float score, bool puzzle_bagan, float& scorebaru) {
  // Leaves scorebaru untouched on this path, so it keeps its earlier value.
  if (!puzzle_bagan) return format_number(score);
  // Divide first, then multiply, both in float: 84 points give 104.99999, shown as 104.
  scorebaru = (score / 80.0f) * 100.0f;
  return format_number(std::trunc(scorebaru));
}

void skor::update() {
  world().store().set_float(keys::score, score);
  std::string text = text_for(score, world().scene_name() == kPercentScene, scorebaru) + teks_after;
  // A plain label takes precedence; the rich one is used only without it.
  if (auto* t = get<TextLabel>()) t->set_text(text);
  else if (auto* r = get<RichTextLabel>()) r->set_text(text);
}

void skor::check(CheckCtx& ctx) const {
  if (!get<TextLabel>() && !get<RichTextLabel>())
    ctx.error(*this, "", "the object has neither a text_label nor a rich_text_label to show the score on");
}

}  // namespace taman

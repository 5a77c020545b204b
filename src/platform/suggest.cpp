/*
 * Finds the known names closest to a mistyped one and words them as a hint. did_you_mean asks
 * nearest_names, which scores the known names with edit_distance and keeps up to three tied at the
 * smallest distance, within a cap set by the word's length. Nothing is stored between calls.
 */
#include "suggest.h"

#include <algorithm>
#include <cctype>

#include "escape.h"

namespace taman {

namespace {
size_t edit_distance(std::string_view a, std::string_view b, size_t cap) {
  auto low = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
  // An edit changes the length by at most one, so a larger gap already exceeds the cap and the
  // table can be skipped.
  if (a.size() > b.size() + cap || b.size() > a.size() + cap) return cap + 1;
  // Optimal string alignment: insertions, deletions, substitutions and swaps
  // of two neighbours each cost 1.
  const size_t w = b.size() + 1;
  std::vector<size_t> d((a.size() + 1) * w);
  for (size_t j = 0; j < w; ++j) d[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    d[i * w] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t v = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1,
                           d[(i - 1) * w + j - 1] + (low(a[i - 1]) == low(b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && low(a[i - 1]) == low(b[j - 2]) && low(a[i - 2]) == low(b[j - 1]))
        v = std::min(v, d[(i - 2) * w + j - 2] + 1);
      d[i * w + j] = v;
    }
  }
  return d[a.size() * w + b.size()];
}
}  // namespace

std::vector<std::string> nearest_names(std::string_view word, const std::vector<std::string_view>& known) {
  // A 7-letter word allows 7 / 3 = 2 edits; a 2-letter one still allows 1.
  const size_t cap = std::clamp<size_t>(word.size() / 3, 1, 3);
  size_t best = cap + 1;
  std::vector<std::string> out;
  for (std::string_view k : known) {
    size_t d = edit_distance(word, k, cap);
    if (d > cap || d > best) continue;
    // A strictly nearer name throws out the farther ones, so the result holds names at one
    // distance only.
    if (d < best) out.clear(), best = d;
    if (out.size() < 3 && std::find(out.begin(), out.end(), k) == out.end()) out.emplace_back(k);
  }
  return out;
}

std::string did_you_mean(std::string_view word, const std::vector<std::string_view>& known) {
  std::vector<std::string> near = nearest_names(word, known);
  if (near.empty()) return "";
  std::string s = " (did you mean ";
  for (size_t i = 0; i < near.size(); ++i)
    s += std::string(i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + quoted_value(near[i]);
  return s + "?)";
}

}  // namespace taman

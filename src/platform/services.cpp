/*
 * Turns platform values into their lower-case names and back, and lists the shape names with their
 * numbers.
 */
#include "services.h"

#include "sprite.h"

namespace taman {

const char* platform_name(Platform p) {
  switch (p) {
    case Platform::Android: return "android";
    case Platform::Desktop: return "desktop";
    case Platform::Html: return "html";
  }
  return "?";
}

bool parse_platform(const std::string& s, Platform& out) {
  // Candidates are compared through platform_name, so both directions share one spelling; `out`
  // changes only on a match.
  for (Platform p : {Platform::Android, Platform::Desktop, Platform::Html})
    if (s == platform_name(p)) return out = p, true;
  return false;
}

namespace {
// The numbers must match the enumerators of Shape.
constexpr EnumName kShapes[] = {{"rect", 0}, {"circle", 1}, {"rounded", 2}};
}
std::span<const EnumName> enum_names(Shape) { return kShapes; }

}  // namespace taman

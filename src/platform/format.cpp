#include "format.h"

#include <charconv>
#include <cmath>

namespace taman {

namespace {
template <class F>
std::string fmt(F v) {
  char buf[400];
  std::to_chars_result r;
  if (std::isfinite(v) && v == std::trunc(v)) {
    if (v == 0) return "0";  // also for -0
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, v);
  }
  return std::string(buf, r.ptr);
}
}  // namespace

std::string format_number(float v) { return fmt(v); }
std::string format_number(double v) { return fmt(v); }

std::string pad2(float v) {
  float w = std::trunc(v);
  std::string s = format_number(w);
  return v < 10 ? "0" + s : s;
}

}  // namespace taman

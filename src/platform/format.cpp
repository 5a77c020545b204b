#include "format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>


namespace taman {

namespace {
#if defined(__cpp_lib_to_chars)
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
#endif
// For a C++ library without floating-point to_chars (the web build's): the same
// text: whole numbers with every digit, others from the fewest significant
// digits that read back as the same value, written fixed or scientific as
// to_chars chooses (the shorter; fixed on a tie).
template <class F>
std::string fmt_portable(F v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return "0";  // also for -0
  if (v == std::trunc(v)) {  // every digit of a whole number, as to_chars' fixed form
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", double(v));
    return whole;
  }
  char buf[64];
  int max_digits = sizeof(F) == 4 ? 9 : 17;
  for (int p = 1; p <= max_digits; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, double(v));
    if (F(std::strtod(buf, nullptr)) == v) break;
  }
  // buf: [-]D[.DDD]e[+-]XX
  std::string s = buf, sign, digits;
  size_t i = 0;
  if (s[0] == '-') sign = "-", i = 1;
  size_t e = s.find('e');
  for (size_t k = i; k < e; ++k)
    if (s[k] != '.') digits += s[k];
  int exp = std::atoi(s.c_str() + e + 1);
  const int n = int(digits.size());
  std::string fixed;
  if (exp >= n - 1) fixed = digits + std::string(size_t(exp - (n - 1)), '0');
  else if (exp >= 0) fixed = digits.substr(0, size_t(exp + 1)) + "." + digits.substr(size_t(exp + 1));
  else fixed = "0." + std::string(size_t(-exp - 1), '0') + digits;
  char ex[16];
  std::snprintf(ex, sizeof ex, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  std::string sci = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + ex;
  return sign + (sci.size() < fixed.size() ? sci : fixed);
}
#if !defined(__cpp_lib_to_chars)
template <class F>
std::string fmt(F v) {
  return fmt_portable(v);
}
#endif
}  // namespace

std::string format_number_portable(float v) { return fmt_portable(v); }
std::string format_number_portable(double v) { return fmt_portable(v); }

std::string format_number(float v) { return fmt(v); }
std::string format_number(double v) { return fmt(v); }

std::string pad2(float v) {
  float w = std::trunc(v);
  std::string s = format_number(w);
  return v < 10 ? "0" + s : s;
}

std::string with_commas(unsigned long long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace taman

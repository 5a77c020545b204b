#pragma once
// Numbers as decimal text: whole values without a fraction ("20", "-1"),
// others in the shortest form that reads back as the same value.
#include <string>
#include <string_view>

namespace taman {

std::string format_number(float v);
std::string format_number(double v);
// The same text built from printf and strtod, for C++ libraries without
// floating-point to_chars (the web build); format_number uses it there.
std::string format_number_portable(float v);
std::string format_number_portable(double v);
// A count with commas between groups of three digits: "15,728,640".
std::string with_commas(unsigned long long n);
// A whole part (truncated toward zero), padded to two digits with a leading "0".
std::string pad2(float v);

}  // namespace taman

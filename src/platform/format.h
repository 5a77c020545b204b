#pragma once
// Numbers as decimal text: whole values without a fraction ("20", "-1"),
// others in the shortest form that reads back as the same value.
#include <string>

namespace taman {

std::string format_number(float v);
std::string format_number(double v);
// A whole part (truncated toward zero), padded to two digits with a leading "0".
std::string pad2(float v);

}  // namespace taman

#pragma once
// Unicode text helpers for components that compare what a child typed.
#include <string>
#include <string_view>

namespace taman {

// Upper-cases UTF-8 text code point by code point with Unicode simple case
// mapping ("é" -> "É"). Bytes that are not valid UTF-8 are kept as they are.
std::string to_upper_utf8(std::string_view s);

}  // namespace taman

#pragma once
// Text made safe to quote in a diagnostic: every message that shows content
// (names, paths, field values) passes it through one of these first.
#include <string>
#include <string_view>

namespace taman {

// Content made safe to quote inside a one-line message: control characters
// as \n, \r, \t or \xNN (C1 controls as \u0080..\u009f), bytes that are not
// UTF-8 as \xNN, and '"' and '\\' with a backslash.
std::string printable(std::string_view s);
// The same escaping of control characters and stray bytes, leaving quotes and
// backslashes as they are: the last pass over a whole message line.
std::string one_line(std::string_view s);
// A JSON pointer's reference token: '~' as "~0" and '/' as "~1".
std::string pointer_token(std::string_view s);

}  // namespace taman

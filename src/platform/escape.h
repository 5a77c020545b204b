#pragma once
// Text made safe to quote in a diagnostic: every message that shows content
// (names, paths, field values) passes it through one of these first.
#include <string>
#include <string_view>

namespace taman {

// Content made safe to quote inside a one-line message: control characters
// and DEL as \n, \r, \t or \xNN (C1 controls as \u0080..\u009f), the
// bidirectional controls (U+061C, U+200E/F, U+202A..U+202E, U+2066..U+2069)
// and the line and paragraph separators (U+2028, U+2029) as \uNNNN, bytes
// that are not UTF-8 as \xNN, and '"' and '\\' with a backslash.
std::string printable(std::string_view s);
// The same escaping of control characters and stray bytes, leaving quotes and
// backslashes as they are: the last pass over a whole message line.
std::string one_line(std::string_view s);
// `s` quoted and escaped as printable does, when it is at most
// kMaxQuotedChars (budgets.h) long: "\"abc\""; a longer one by its size and
// its first 32 characters: "a 10,485,760-character word beginning \"abcd\"".
// Every value a diagnostic quotes goes through this; printable alone is for
// output that must show a value whole (taman store show).
std::string quoted_value(std::string_view s, const char* noun = "value");
// The same cut for a value shown unquoted (a JSON pointer's token, an object
// path in check's JSON): `s` as it is when short, else its first 32
// characters and "...(10,485,760 characters)".
std::string cut_value(std::string_view s);
// A JSON pointer for a message: each token cut as cut_value does, so a huge
// key still shows where it is.
std::string shown_pointer(std::string_view pointer);
// JSON text (as a JSON library writes it, controls below U+0020 escaped
// already) with DEL, the C1 controls, the bidirectional controls and the line
// and paragraph separators written as \uNNNN escapes too: the same JSON
// value, and nothing a terminal acts on.
std::string terminal_safe_json(std::string_view json_text);
// A JSON pointer's reference token: '~' as "~0" and '/' as "~1".
std::string pointer_token(std::string_view s);

}  // namespace taman

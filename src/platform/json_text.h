#pragma once
// Parsing content JSON without exceptions escaping: every failure, a syntax
// error or a number too large for a double alike, is one located line.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "link.h"

namespace taman {

// "FILE:LINE:COLUMN" of the byte at `byte` (0-based) of `text`.
std::string text_location(const std::string& file, std::string_view text, size_t byte);

// The line and column (from 1; the column in bytes) of the byte at `byte` of `text`.
void text_line_column(std::string_view text, size_t byte, int& line, int& column);

// The byte where the value at the JSON pointer `pointer` starts in `text`, a
// valid JSON text; where a part of the pointer is not there, the start of the
// deepest value that is. Used to give a problem's line and column.
size_t json_pointer_offset(std::string_view text, std::string_view pointer);

namespace detail_json {
// The DOM builder, keeping where and why parsing stopped instead of throwing.
template <class J>
struct DomBuilder : nlohmann::detail::json_sax_dom_parser<J> {
  explicit DomBuilder(J& root) : nlohmann::detail::json_sax_dom_parser<J>(root, false) {}
  template <class E>
  bool parse_error(std::size_t position, const std::string& token, const E& ex) {
    failed = true;
    // A number out of range is reported once it is read: point at its start.
    at = ex.id == 406 && position >= token.size() ? position - token.size() : (position > 0 ? position - 1 : 0);
    what = ex.what();
    if (auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
    return false;
  }
  bool failed = false;
  size_t at = 0;
  std::string what;
};
}  // namespace detail_json

// Parses `text` into `out`; false with `error` = "FILE:LINE:COLUMN: invalid JSON: WHAT".
template <class J>
bool parse_json_text(std::string_view text, const std::string& file, J& out, std::string& error) {
  J doc;
  detail_json::DomBuilder<J> sax(doc);
  bool ok = false;
  try {
    ok = J::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true) && !sax.failed;
  } catch (const nlohmann::json::exception& e) {  // not expected with the builder above; never let one out
    sax.failed = true;
    sax.what = e.what();
  }
  if (!ok) {
    if (!sax.failed) sax.what = "not a complete JSON text";
    error = text_location(file, text, sax.at) + ": invalid JSON: " + one_line(sax.what);
    return false;
  }
  out = std::move(doc);
  return true;
}

}  // namespace taman

#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Parsing content JSON without exceptions escaping: every failure, a syntax
// error or a number too large for a double alike, is one located line.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "json_doc.h"
#include "escape.h"

namespace taman {

// "FILE:LINE:COLUMN" of the byte at `byte` (0-based) of `text`.
std::string text_location(const std::string& file, std::string_view text, size_t byte);

// The line and column (from 1; the column in bytes) of the byte at `byte` of `text`.
void text_line_column(std::string_view text, size_t byte, int& line, int& column);

// The byte where the value at the JSON pointer `pointer` starts in `text`, a
// valid JSON text; where a part of the pointer is not there, the start of the
// deepest value that is. Used to give a problem's line and column.
size_t json_pointer_offset(std::string_view text, std::string_view pointer);

// Parses `text` into `out`; false with `error` = "FILE:LINE:COLUMN: invalid JSON: WHAT".
bool parse_json_text(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error);
// The same, keeping the order of an object's keys.
bool parse_json_text(std::string_view text, const std::string& file, nlohmann::ordered_json& out,
                     std::string& error);
// The same into a flat document, for reading a large text once.
bool parse_json_text(std::string_view text, const std::string& file, JsonDoc& out, std::string& error);

}  // namespace taman

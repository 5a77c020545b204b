#include "json_text.h"

namespace taman {

std::string text_location(const std::string& file, std::string_view text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return one_line(file) + ":" + std::to_string(line) + ":" + std::to_string(col);
}

}  // namespace taman

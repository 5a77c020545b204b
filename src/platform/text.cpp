/*
 * Upper-cases text by decoding, mapping and re-encoding one code point at a time.
 */
#include "text.h"

#include <utf8proc.h>

namespace taman {

std::string to_upper_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    if (n <= 0) {  // an invalid sequence: keep the byte and go on
      out += static_cast<char>(*p);
      ++p;
      --left;
      continue;
    }
    utf8proc_uint8_t buf[4];
    utf8proc_ssize_t m = utf8proc_encode_char(utf8proc_toupper(cp), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(m));
    // Input moves by the n bytes read, not the m written, because a letter's upper-case form can
    // differ in encoded length.
    p += n;
    left -= n;
  }
  return out;
}

}  // namespace taman

/*
 * Copies the format character by character, putting the arguments in at placeholders, in order.
 */
#include "i18n/TextFill.h"

std::string FillText(const std::string& format, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(format.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const char k = format[i + 1];
    if (k == '%') {
      out += '%';
      ++i;
    } else if ((k == 's' || k == 'd') && next != args.end()) {
      out += *next++;
      ++i;
    } else {
      // Also reached by "%s" once arguments run out: the '%' is copied here and the letter on the
      // next pass, so the placeholder stays.
      out += c;
    }
  }
  return out;
}

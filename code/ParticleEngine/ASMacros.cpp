#include "ASMacros.h"

#include <charconv>
#include <cmath>

#include "RandomSource.h"

namespace {

std::function<double()>& randomSource() {
  static std::function<double()> source;
  return source;
}

}  // namespace

double ASMacros::RANDOM_0_1() {
  const auto& source = randomSource();
  return source ? source() : RandomSource::unit();
}

double ASMacros::RANDOM_MINUS1_1() { return 2.0 * RANDOM_0_1() - 1.0; }

void ASMacros::setRandomSource(std::function<double()> source) { randomSource() = std::move(source); }

std::string ASMacros::numberToString(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // Whole numbers in plain digits (1000000000, not 1e+09) up to where a script
  // runtime would switch to exponent form.
  const bool whole = v == std::trunc(v) && std::fabs(v) < 1e21;
  auto res = whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                   : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

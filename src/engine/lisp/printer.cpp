/*
 * Turns LISP values into text by recursing through nested values and appending to one shared
 * buffer. The size limit is checked between pieces, so the buffer can run past it;
 * lisp_value_to_text therefore makes the final cut, while direct callers of lisp_write_value get
 * the uncut buffer. Reals have two independent formats: the six-digit one used inside printed
 * values and a plain decimal one that keeps full precision.
 */
#include "engine/lisp/printer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/core.h>

#include "engine/lisp/interpreter.h"

namespace quodra::lisp {

namespace {

constexpr int kMaxDepth = 2000;
constexpr std::size_t kMaxElements = 1000000;

void write_string(std::string& out, std::string_view s, bool readable) {
  if (!readable) {
    out += s;
    return;
  }
  // Each escape written below is one that the reader's string branch turns back into the same
  // character.
  out += '"';
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\x1b': out += "\\e"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += '"';
}

}  // namespace

std::string lisp_trim_zeros(std::string text) {
  std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  // Stopping at point + 2 keeps one digit after the point, so a whole number still reads back as a
  // real.
  std::size_t end = text.size();
  while (end > point + 2 && text[end - 1] == '0') --end;
  text.resize(end);
  return text;
}

std::string lisp_format_real(double x) {
  if (std::isnan(x)) return "-1.#IND";
  if (std::isinf(x)) return x > 0 ? "1.#INF" : "-1.#INF";
  // Negative zero also compares equal to 0 and so loses its sign here.
  if (x == 0) return "0.0";
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.5e", std::fabs(x));
  const char* e_at = std::strchr(buf, 'e');
  // The exponent is taken after rounding to six digits: 999999.7 rounds to 1.00000e+06, so it gets
  // exponent 6 and prints as 1.0e+006.
  int e = std::atoi(e_at + 1);
  if (e >= -5 && e <= 5) {
    // 5 - e decimals leave six significant digits: 1234.5678 has e = 3 and prints as 1234.57. At e
    // = 5 no point is printed, hence the ".0" added below.
    std::snprintf(buf, sizeof buf, "%.*f", 5 - e, x);
    std::string s = lisp_trim_zeros(buf);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
  }
  std::string mantissa = lisp_trim_zeros(std::string(static_cast<const char*>(buf), e_at));
  return fmt::format("{}{}e{}{:03}", x < 0 ? "-" : "", mantissa, e >= 0 ? '+' : '-', std::abs(e));
}

void lisp_write_value(std::string& out, const LispValue& v, bool readable, int depth) {
  if (out.size() > kLispMaxText) return;
  if (depth > kMaxDepth) {
    out += "...";
    return;
  }
  switch (v.tag()) {
    case LispTag::Nil: out += "nil"; return;
    case LispTag::Int: out += std::to_string(v.as_int()); return;
    case LispTag::Real: out += lisp_format_real(v.as_real()); return;
    case LispTag::Str: write_string(out, v.text(), readable); return;
    case LispTag::Sym: out += v.text(); return;
    case LispTag::Ename: out += fmt::format("<Entity name: {:x}>", v.handle()); return;
    case LispTag::Pickset: out += fmt::format("<Selection set: {:x}>", v.pickset().number); return;
    case LispTag::File: out += fmt::format("#<FILE {:x}>", v.file_number()); return;
    case LispTag::Subr: out += fmt::format("#<SUBR @0 {}>", v.builtin()->name); return;
    case LispTag::Usubr:
      out += "#<USUBR ";
      out += v.lambda().name ? *v.lambda().name : std::string("-lambda-");
      out += '>';
      return;
    case LispTag::List: break;
  }
  const LispCons& head = v.cons();
  // Only a QUOTE list of exactly two elements is shortened, so (QUOTE x) prints as 'x while (QUOTE
  // x y) is written out in full.
  if (lisp_is_symbol(head.car, "QUOTE") && head.cdr.is_list() && head.cdr.cons().cdr.is_nil()) {
    out += '\'';
    lisp_write_value(out, head.cdr.cons().car, readable, depth + 1);
    return;
  }
  out += '(';
  lisp_write_value(out, head.car, readable, depth + 1);
  const LispValue* rest = &head.cdr;
  std::size_t written = 1;
  while (true) {
    // Once the buffer is full, nested calls return at once, but this loop would still add a space
    // per element; the size test here stops that.
    if (written > kMaxElements || out.size() > kLispMaxText) {
      out += " ...)";
      return;
    }
    if (!rest->is_list()) break;
    out += ' ';
    lisp_write_value(out, rest->cons().car, readable, depth + 1);
    ++written;
    rest = &rest->cons().cdr;
  }
  // A last cdr other than nil is a dotted tail, printed as in (1 . 2).
  if (!rest->is_nil()) {
    out += " . ";
    lisp_write_value(out, *rest, readable, depth + 1);
  }
  out += ')';
}

std::string lisp_cut_text(std::string text) {
  if (text.size() <= kLispMaxText) return text;
  // text[n] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut would
  // split a character, so n moves back to that character's lead byte, which is dropped too.
  std::size_t n = kLispMaxText;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return text;
}

std::string lisp_plain_real_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buf[400];
  // Without a precision argument to_chars gives the shortest digits that read back exactly. In
  // fixed notation the largest doubles need 309 digits and the smallest under 340 characters, so
  // the buffer suffices.
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  // Zeros are stripped only behind a point; otherwise 100 would shrink to 1.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string lisp_value_to_text(const LispValue& v, bool readable) {
  std::string out;
  lisp_write_value(out, v, readable, 0);
  return lisp_cut_text(std::move(out));
}

}  // namespace quodra::lisp

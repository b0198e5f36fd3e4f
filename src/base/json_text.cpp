// Compact JSON text with shortest round-trip reals.
#include "base/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace quodra::base {

void append_json_real(std::string& out, double v) {
  // JSON has no spelling for NaN or the infinities.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The shortest digits come from to_chars in scientific form; the layout (fixed for
  // moderate exponents, otherwise d.ddde±N without a plus sign or leading zeros) is
  // ours, so that 1e16 is "1e16" and one is "1.0".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  const char* end = res.ptr;
  // The sign is written first and kept out of the digits, so the layouts below handle magnitudes
  // only; negative zero comes out as "-0.0".
  if (*p == '-') {
    out += '-';
    ++p;
  }
  // Mantissa digits without the point, then the exponent after 'e'.
  char digits[32];
  int length = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') digits[length++] = *p;
  int exp10 = 0;
  // p stands on the 'e' here. from_chars accepts a minus sign but no plus sign, so a '+' is
  // stepped over.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);
  const int kk = exp10 + 1;  // the decimal point goes after the first kk digits
  // k is the number of zeros missing between the last digit and the point; it is negative when the
  // point falls among the digits or before them. For 1234.5 the digits are 12345, length 5 and
  // exp10 3, so kk is 4 and k is -1.
  const int k = kk - length;
  // Whole numbers of up to 16 digits: 1e15 has kk 16 and k 15 and gets 15 zeros and ".0", while
  // 1e16 has kk 17 and falls through to the exponent form. The ".0" keeps the value a real when
  // the text is parsed again.
  if (k >= 0 && kk <= 16) {
    out.append(digits, static_cast<std::size_t>(length));
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out.append(digits, static_cast<std::size_t>(kk));
    out += '.';
    out.append(digits + kk, static_cast<std::size_t>(length - kk));
  } else if (kk > -5 && kk <= 0) {
    // Small fractions: 0.00001 has kk -4 and gets four zeros after the point; 0.000001 has kk -5
    // and becomes "1e-6".
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out.append(digits, static_cast<std::size_t>(length));
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(length - 1));
    }
    out += 'e';
    char e[8];
    // With one digit before the point the exponent is kk - 1, which is exp10 again; to_chars
    // writes it without a plus sign or padding.
    auto er = std::to_chars(e, e + sizeof e, kk - 1);
    out.append(e, static_cast<std::size_t>(er.ptr - e));
  }
}

std::string json_real_text(double v) {
  std::string s;
  append_json_real(s, v);
  return s;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  std::size_t n;
  std::uint32_t cp;
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, and those above 0xF4 only
  // code points past U+10FFFF, so they fall to the 0 below, as does a stray continuation byte.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this also keeps the reads below within
  // s.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // The lead byte alone does not rule out overlong forms, surrogates or values past the last code
  // point: E0 80 80 decodes to 0 and ED A0 80 to U+D800, and both are refused.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    // Plain ASCII runs go out in one piece.
    std::size_t run = i;
    // The run stops at whatever needs an escape or a UTF-8 check; 0x7F needs neither and is copied
    // as it is.
    while (run < s.size()) {
      unsigned char r = static_cast<unsigned char>(s[run]);
      if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\') break;
      ++run;
    }
    if (run > i) {
      out.append(s.substr(i, run - i));
      i = run;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      std::size_t n = utf8_sequence_length(s, i);
      if (n == 0) {
        // An invalid byte becomes U+FFFD and only that one byte is skipped, so what follows is
        // examined afresh: C3 followed by 'a' gives the replacement character and then the 'a'.
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

namespace {

// With an indent of 0 the text is compact; otherwise every member and element goes on a
// line of its own, indented by that many blanks per level, and a key is followed by ": ".
template <class J>
void append_any(std::string& out, const J& v, int indent = 0, int level = 0) {
  using T = nlohmann::json::value_t;
  // Starts a new line at the given level, or does nothing in compact form, so one walk serves both
  // layouts.
  const auto line = [&](int at) {
    if (indent == 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(at), ' ');
  };
  switch (v.type()) {
    case T::null:
    case T::discarded: out += "null"; return;
    case T::boolean: out += v.template get<bool>() ? "true" : "false"; return;
    case T::number_integer: out += std::to_string(v.template get<std::int64_t>()); return;
    // Unsigned values have their own case because those from 2^63 up do not fit the signed type.
    case T::number_unsigned: out += std::to_string(v.template get<std::uint64_t>()); return;
    case T::number_float: append_json_real(out, v.template get<double>()); return;
    case T::string: append_json_string(out, v.template get_ref<const std::string&>()); return;
    // JSON text has no form for binary values.
    case T::binary: out += "null"; return;
    case T::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        line(level + 1);
        append_any(out, e, indent, level + 1);
      }
      // Only a container that had elements puts its closing bracket on a new line; an empty one
      // stays "[]" even when indented.
      if (!first) line(level);
      out += ']';
      return;
    }
    case T::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        line(level + 1);
        append_json_string(out, it.key());
        out += indent == 0 ? ":" : ": ";
        append_any(out, it.value(), indent, level + 1);
      }
      if (!first) line(level);
      out += '}';
      return;
    }
  }
}

}  // namespace

void append_json_text(std::string& out, const nlohmann::json& v) { append_any(out, v); }
void append_json_text(std::string& out, const nlohmann::ordered_json& v) { append_any(out, v); }
std::string json_text(const nlohmann::json& v) {
  std::string s;
  append_any(s, v);
  return s;
}
std::string json_text(const nlohmann::ordered_json& v) {
  std::string s;
  append_any(s, v);
  return s;
}
std::string json_pretty_text(const nlohmann::json& v, int indent) {
  std::string s;
  // An indent of 0 would select the compact form, so 0 and negative values are raised to 1.
  append_any(s, v, std::max(indent, 1));
  return s;
}

bool json_strict_equal(const nlohmann::json& a, const nlohmann::json& b) {
  using T = nlohmann::json::value_t;
  auto is_int = [](T t) { return t == T::number_integer || t == T::number_unsigned; };
  // The library may hold the same whole number as signed or unsigned, depending on how it was
  // made, so the two integer types are compared by value: a signed 5 equals an unsigned 5.
  if (is_int(a.type()) && is_int(b.type())) {
    bool an = a.type() == T::number_integer && a.get<std::int64_t>() < 0;
    bool bn = b.type() == T::number_integer && b.get<std::int64_t>() < 0;
    // Signs are settled before any conversion, since -1 read as unsigned would equal 2^64 - 1.
    if (an != bn) return false;
    if (an) return a.get<std::int64_t>() == b.get<std::int64_t>();
    return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  }
  // Past the integers the types must match, so 1 and 1.0 differ, at any depth.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case T::number_float: return a.get<double>() == b.get<double>();
    case T::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!json_strict_equal(a[i], b[i])) return false;
      return true;
    }
    case T::object: {
      if (a.size() != b.size()) return false;
      // nlohmann::json keeps object keys sorted, so equal objects list their members in the same
      // order and one walk in step is enough. The size check above keeps ib from running past its
      // end.
      for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia.key() != ib.key() || !json_strict_equal(ia.value(), ib.value())) return false;
      return true;
    }
    default: return a == b;
  }
}

nlohmann::json json_finite_copy(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    // A non-finite real becomes null rather than being dropped, so arrays keep their positions and
    // objects their keys.
    case T::number_float: return std::isfinite(v.get<double>()) ? v : nlohmann::json(nullptr);
    case T::array: {
      auto out = nlohmann::json::array();
      for (const auto& e : v) out.push_back(json_finite_copy(e));
      return out;
    }
    case T::object: {
      auto out = nlohmann::json::object();
      for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = json_finite_copy(it.value());
      return out;
    }
    default: return v;
  }
}

}  // namespace quodra::base

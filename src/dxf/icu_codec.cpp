// ICU converters for the standard encodings. Converters are not thread-safe and costly
// to open, so each thread keeps one per encoding, reset before every use.
#include "dxf/icu_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "base/utf8.h"

namespace quodra::dxf::icu {

namespace {

// ICU's names for the encodings, chosen to match what the Encoding Standard means by
// each (Shift_JIS is the Windows variant, EUC-KR the unified Hangul code, and so on).
const char* icu_name(Encoding e) {
  switch (e) {
    case Encoding::Windows874: return "windows-874";
    case Encoding::Windows1250: return "windows-1250";
    case Encoding::Windows1251: return "windows-1251";
    case Encoding::Windows1252: return "windows-1252";
    case Encoding::Windows1253: return "windows-1253";
    case Encoding::Windows1254: return "windows-1254";
    case Encoding::Windows1255: return "windows-1255";
    case Encoding::Windows1256: return "windows-1256";
    case Encoding::Windows1257: return "windows-1257";
    case Encoding::Windows1258: return "windows-1258";
    case Encoding::Iso8859_2: return "ISO-8859-2";
    case Encoding::Iso8859_3: return "ISO-8859-3";
    case Encoding::Iso8859_4: return "ISO-8859-4";
    case Encoding::Iso8859_5: return "ISO-8859-5";
    case Encoding::Iso8859_6: return "ISO-8859-6";
    case Encoding::Iso8859_7: return "ISO-8859-7";
    case Encoding::Iso8859_8: return "ISO-8859-8";
    case Encoding::Ibm866: return "IBM866";
    case Encoding::Macintosh: return "macintosh";
    case Encoding::ShiftJis: return "windows-31j";
    case Encoding::Gbk: return "windows-936";
    case Encoding::Big5: return "windows-950";
    case Encoding::EucKr: return "windows-949";
  }
  // A value that matches no case above ends up here and is treated as windows-1252.
  return "windows-1252";
}

// The count sizes the cache in converter(), which is indexed by enumerator value, so EucKr must
// keep the highest value; an encoding numbered after it would index past the array.
constexpr std::size_t kEncodingCount = std::size_t(Encoding::EucKr) + 1;

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterClose>;

// Gives this thread's converter for the encoding, or null when ICU cannot open it. The cache owns
// it: callers must neither close it nor hand it to another thread. A failed open leaves the slot
// empty, so the next call tries again.
UConverter* converter(Encoding e) {
  thread_local std::array<ConverterPtr, kEncodingCount> cache;
  ConverterPtr& slot = cache[std::size_t(e)];
  if (!slot) {
    UErrorCode err = U_ZERO_ERROR;
    slot.reset(ucnv_open(icu_name(e), &err));
    if (U_FAILURE(err)) slot.reset();
  }
  // The reset drops a partial sequence left by an earlier conversion but keeps the callbacks,
  // which is why to_utf16 and encode_strict each set their own before converting.
  if (slot) ucnv_reset(slot.get());
  return slot.get();
}

// ICU substitutes U+001A for unmapped single bytes of some converters; malformed and
// unmapped input alike must read as U+FFFD.
void to_u_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                      UConverterCallbackReason reason, UErrorCode* err) {
  // ICU also calls this for resets and closes, which carry no input to replace. For bad input,
  // clearing the error lets the conversion go on; left set, it would end ucnv_toUnicode.
  if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
    static const UChar replacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
  }
}

// Replaces the contents of out with the UTF-16 form of the bytes. In strict mode the first bad
// sequence stops the conversion and gives false; out then holds no usable text.
bool to_utf16(UConverter* cnv, std::string_view bytes, bool strict, std::vector<UChar>& out) {
  UErrorCode err = U_ZERO_ERROR;
  if (strict) {
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  } else {
    ucnv_setToUCallBack(cnv, to_u_replacement, nullptr, nullptr, nullptr, &err);
  }
  if (U_FAILURE(err)) return false;
  // Every byte yields at most two UTF-16 units, plus room for a flushed partial sequence.
  out.resize(bytes.size() * 2 + 4);
  UChar* target = out.data();
  const char* source = bytes.data();
  // The flush argument is true because the bytes are the whole input: a sequence cut off at the
  // end is reported as malformed instead of being held for a next call.
  ucnv_toUnicode(cnv, &target, out.data() + out.size(), &source, bytes.data() + bytes.size(), nullptr,
                 true, &err);
  if (U_FAILURE(err)) return false;
  // ICU has moved target past the last unit written, so this cuts the oversized buffer (10 units
  // for 3 bytes) down to the text.
  out.resize(std::size_t(target - out.data()));
  return true;
}

void append_utf16_as_utf8(std::span<const UChar> units, std::string& out) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // A high surrogate followed by a low one makes a single character: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600. A surrogate without its partner has no UTF-8 form and
    // becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    base::append_utf8(out, c);
  }
}

}  // namespace

void decode_lossy(Encoding e, std::string_view bytes, std::string& out) {
  // Kept per thread so that repeated calls reuse its capacity.
  thread_local std::vector<UChar> units;
  UConverter* cnv = converter(e);
  // The fallback also serves a failed conversion. Nothing has been appended to out by then, so no
  // text appears twice. Each byte from 0x80 up gives one U+FFFD.
  if (cnv == nullptr || !to_utf16(cnv, bytes, false, units)) {
    // A converter missing from the ICU data cannot decode anything.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (static_cast<unsigned char>(bytes[i]) < 0x80) out.push_back(bytes[i]);
      else out.append("\xEF\xBF\xBD");
    }
    return;
  }
  append_utf16_as_utf8(units, out);
}

std::optional<std::string> decode_strict(Encoding e, std::string_view bytes) {
  std::vector<UChar> units;
  UConverter* cnv = converter(e);
  // UTF-8 is built only once the whole input has converted, so a caller never gets a partial text.
  if (cnv == nullptr || !to_utf16(cnv, bytes, true, units)) return std::nullopt;
  std::string out;
  append_utf16_as_utf8(units, out);
  return out;
}

std::size_t stateless_char_bytes(Encoding e) {
  UConverter* cnv = converter(e);
  if (cnv == nullptr) return 1;
  switch (ucnv_getType(cnv)) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS: return std::size_t(ucnv_getMaxCharSize(cnv));
    default: return 0;
  }
}

bool encode_strict(Encoding e, char32_t c, std::string& out) {
  UConverter* cnv = converter(e);
  if (cnv == nullptr) return false;
  UErrorCode err = U_ZERO_ERROR;
  // With the stop callback an unmapped character is an error; ICU's default would write a
  // substitution character and report success.
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return false;
  UChar units[2];
  int32_t n = 0;
  // Characters above U+FFFF go in as a surrogate pair: for U+1F600 the offset is 0xF600, whose
  // upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
  if (c >= 0x10000) {
    units[n++] = UChar(0xD800 + ((c - 0x10000) >> 10));
    units[n++] = UChar(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    units[n++] = UChar(c);
  }
  char bytes[16];
  const int32_t len = ucnv_fromUChars(cnv, bytes, sizeof bytes, units, n, &err);
  // Exactly 16 bytes would leave no room for a terminator, which ICU reports as a warning, not a
  // failure; the length is used below, so none is needed. out is touched only after these checks.
  if (U_FAILURE(err) || len < 0 || len > int32_t(sizeof bytes)) return false;
  out.append(bytes, std::size_t(len));
  return true;
}

}  // namespace quodra::dxf::icu

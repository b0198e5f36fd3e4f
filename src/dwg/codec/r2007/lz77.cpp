// The LZ77 code of 2007 files: literal runs stored in a shuffled byte order and four
// match forms. The decoder checks every read against the input and every write
// against the declared size.
#include "dwg/codec/r2007/literal_order.h"
#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {
namespace {

using literal_order::copy_literals;

// Input is consumed through i_ and output grows in out_. Control alternates between one literal
// run and a chain of matches; the low three bits of a match's last byte give the length of the run
// that follows, 0 meaning that a new opcode comes next. An instance serves one run(), since
// finish() moves out_ away.
class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> in, std::size_t size) : in_(in), size_(size) { out_.reserve(size); }

  std::expected<std::vector<std::uint8_t>, std::string> run() {
    if (in_.empty()) return finish();
    // An opening 0x20..0x2F is no match here: the form takes four bytes in all, the middle two are
    // skipped, and 20 00 00 05 starts with 5 literals.
    std::uint32_t op = next();
    std::size_t lit = 0;
    if ((op & 0xF0) == 0x20) {  // the opening form: three bytes, the last holds the run
      i_ += 3;
      if (i_ > in_.size()) return cut();
      lit = in_[i_ - 1] & 7;
    }
    while (i_ < in_.size()) {
      if (lit == 0 && !literal_length(op, lit)) return cut();
      if (lit > in_.size() - i_) return cut();
      // out_ never grows past size_, so this subtraction cannot wrap.
      if (lit > size_ - out_.size()) return too_long();
      copy_literals(in_.data() + i_, lit, out_);
      i_ += lit;
      if (i_ >= in_.size()) break;
      op = next();
      for (;;) {
        std::size_t len = 0, dist = 0;
        if (!match(op, len, dist)) return cut();
        if (dist == 0 || dist > out_.size()) return std::unexpected(std::string("refers back before its start"));
        if (len > size_ - out_.size()) return too_long();
        const std::size_t from = out_.size() - dist;
        // One byte at a time, because a match may overlap its own output: distance 1 and length 3
        // after an 8 append 8 8 8.
        for (std::size_t k = 0; k < len; ++k) out_.push_back(out_[from + k]);
        lit = op & 7;
        if (lit != 0 || i_ >= in_.size()) break;
        op = next();
        // After a match without trailing literals, a high nibble of 0 announces a literal length,
        // not a match. The far match that case 0 decodes is therefore written with nibble 0xF
        // here, and clearing that nibble leads to the same case.
        if ((op >> 4) == 0) break;
        if ((op >> 4) == 0xF) op &= 0x0F;
      }
    }
    if (failed_) return cut();
    return finish();
  }

 private:
  // Past the end this yields 0 and latches failed_, so callers can read several bytes and test
  // once.
  std::uint32_t next() {
    if (i_ >= in_.size()) {
      failed_ = true;
      return 0;
    }
    return in_[i_++];
  }

  bool literal_length(std::uint32_t op, std::size_t& n) {
    // Opcodes 0x00..0x0E give runs of 8..22. 0x0F adds a byte: 0F 05 is 23 + 5 = 28, while 0F FF
    // 00 00 is 23 + 255 + 0 = 278.
    n = op + 8;
    if (n == 0x17) {
      const std::uint32_t b = next();
      n += b;
      if (b == 0xFF) {
        // Each further 0xFFFF word adds to the run; the input bounds the loop.
        for (;;) {
          const std::uint32_t w = next() | (next() << 8);
          if (failed_) return false;
          n += w;
          if (w != 0xFFFF) break;
        }
      }
    }
    return !failed_;
  }

  // `op` returns as the match's last byte, whose low three bits run() takes as the next run
  // length.
  bool match(std::uint32_t& op, std::size_t& len, std::size_t& dist) {
    switch (op >> 4) {
      case 0: {
        len = (op & 0x0F) + 0x13;
        const std::uint32_t b = next();
        op = next();
        // Bit 7 of the last byte adds 16, so lengths span 19..50; bits 3..6 extend the distance to
        // at most 0x1000.
        len += (op >> 3) & 0x10;
        dist = ((op & 0x78) << 5) + 1 + b;
        break;
      }
      case 1: {
        len = (op & 0x0F) + 3;
        const std::uint32_t b = next();
        op = next();
        dist = ((op & 0xF8) << 5) + 1 + b;
        break;
      }
      case 2: {
        dist = next();
        dist |= next() << 8;
        len = op & 7;
        if ((op & 8) == 0) {
          op = next();
          len += op & 0xF8;
        } else {
          // The long form stores distance less one and length less 0x100. Length 0x1234 has low
          // bits 4, middle byte 0x26 and last byte 0x10: 4 + 0x130 + 0x1000 + 0x100.
          dist += 1;
          len += std::size_t(next()) << 3;
          op = next();
          len += (std::size_t(op & 0xF8) << 8) + 0x100;
        }
        break;
      }
      default: {
        len = op >> 4;
        const std::uint32_t d0 = op & 0x0F;
        op = next();
        dist = ((op & 0xF8) << 1) + d0 + 1;
        break;
      }
    }
    return !failed_;
  }

  std::unexpected<std::string> cut() { return std::unexpected(std::string("the compressed data is cut short")); }
  std::unexpected<std::string> too_long() {
    return std::unexpected(std::string("the compressed data unpacks to more than its declared size"));
  }
  std::expected<std::vector<std::uint8_t>, std::string> finish() {
    if (out_.size() != size_) return std::unexpected(std::string("the compressed data unpacks to fewer bytes than declared"));
    return std::move(out_);
  }

  std::span<const std::uint8_t> in_;
  std::size_t size_;
  std::size_t i_ = 0;
  bool failed_ = false;
  std::vector<std::uint8_t> out_;
};

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> lz77_decompress(std::span<const std::uint8_t> in,
                                                                      std::size_t size) {
  return Decoder(in, size).run();
}

}  // namespace quodra::dwg::r2007

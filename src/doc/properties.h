// The property values that every entity carries: colour, line weight, transparency,
// annotation scales and raw extended data.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quodra::doc {

/// A true colour; its text form is "#rrggbb".
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// An entity or record colour: by layer, by block, an entry of the indexed colour
/// table, or a true colour. Index 7 and true white are different colours.
struct Color {
  struct ByLayer {
    friend bool operator==(ByLayer, ByLayer) = default;
  };
  struct ByBlock {
    friend bool operator==(ByBlock, ByBlock) = default;
  };
  struct Index {
    std::uint8_t value = 7;
    friend bool operator==(Index, Index) = default;
  };
  struct True {
    Rgb value;
    friend bool operator==(True, True) = default;
  };
  std::variant<ByLayer, ByBlock, Index, True> v;

  static Color by_layer() { return {ByLayer{}}; }
  static Color by_block() { return {ByBlock{}}; }
  static Color index(std::uint8_t i) { return {Index{i}}; }
  static Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {True{{r, g, b}}}; }

  bool is_by_layer() const { return std::holds_alternative<ByLayer>(v); }
  bool is_by_block() const { return std::holds_alternative<ByBlock>(v); }
  friend bool operator==(const Color&, const Color&) = default;
};

/// Same variant and, for Index and True, the same numbers.
inline bool color_equals(const Color& a, const Color& b) { return a == b; }

/// ByLayer, ByBlock, Default, or a width in hundredths of a millimetre.
struct Lineweight {
  struct ByLayer {
    friend bool operator==(ByLayer, ByLayer) = default;
  };
  struct ByBlock {
    friend bool operator==(ByBlock, ByBlock) = default;
  };
  struct Default {
    friend bool operator==(Default, Default) = default;
  };
  struct Mm100 {
    std::uint16_t value = 0;
    friend bool operator==(Mm100, Mm100) = default;
  };
  std::variant<ByLayer, ByBlock, Default, Mm100> v;

  static Lineweight by_layer() { return {ByLayer{}}; }
  static Lineweight by_block() { return {ByBlock{}}; }
  static Lineweight default_weight() { return {Default{}}; }
  static Lineweight mm100(std::uint16_t w) { return {Mm100{w}}; }
  friend bool operator==(const Lineweight&, const Lineweight&) = default;
};

/// ByLayer, ByBlock, or a percentage.
struct Transparency {
  struct ByLayer {
    friend bool operator==(ByLayer, ByLayer) = default;
  };
  struct ByBlock {
    friend bool operator==(ByBlock, ByBlock) = default;
  };
  struct Percent {
    std::uint8_t value = 0;
    friend bool operator==(Percent, Percent) = default;
  };
  std::variant<ByLayer, ByBlock, Percent> v;

  static Transparency by_layer() { return {ByLayer{}}; }
  static Transparency by_block() { return {ByBlock{}}; }
  static Transparency percent(std::uint8_t p) { return {Percent{p}}; }
  friend bool operator==(const Transparency&, const Transparency&) = default;
};

/// One raw DXF group: the form of extended data and of unmodelled objects.
struct RawTag {
  std::int32_t code = 0;
  std::string value;
  friend bool operator==(const RawTag&, const RawTag&) = default;
};

/// An annotation scale: paper units per drawing units, e.g. "1:50" is 1 / 50.
struct AnnoScale {
  std::string name;
  double paper_units = 1.0;
  double drawing_units = 1.0;
  friend bool operator==(const AnnoScale&, const AnnoScale&) = default;
};

}  // namespace quodra::doc

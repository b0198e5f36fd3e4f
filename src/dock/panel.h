// The program's dockable panels: a closed set of seven, named by one byte and, wherever a
// panel travels as JSON, by its word.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::dock {

enum class Panel : std::uint8_t { canvas, toolSets, razivOduz, layers, properties, externalReferences, assistant };

inline constexpr std::size_t PANEL_COUNT = 7;

/// The words, in value order.
inline constexpr std::array<std::string_view, PANEL_COUNT> PANEL_WORDS = {
    "canvas", "toolSets", "razivOduz", "layers", "properties", "externalReferences", "assistant"};

inline constexpr std::array<Panel, PANEL_COUNT> ALL_PANELS = {
    Panel::canvas,     Panel::toolSets,           Panel::razivOduz, Panel::layers,
    Panel::properties, Panel::externalReferences, Panel::assistant};

constexpr std::string_view panel_word(Panel p) { return PANEL_WORDS[static_cast<std::size_t>(p)]; }

/// Exact match (case matters); the error lists the seven words.
std::expected<Panel, std::string> panel_from_word(std::string_view word);

/// A string holding the word, or an object of one member whose key is the word and whose
/// value is null (an empty object as well when `empty_object_as_null`, the reading of
/// dock operation requests). A panel is never read from its index.
std::expected<Panel, std::string> panel_from_json(const nlohmann::json& v, bool empty_object_as_null = false);

/// A JSON string holding the word.
nlohmann::json panel_to_json(Panel p);

}  // namespace quodra::dock

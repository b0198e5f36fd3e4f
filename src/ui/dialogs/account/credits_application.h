// The fields of the free-credits application: who the user is and what they use the
// program for. The answers go to the assistant service only through the account client
// of the assistant (its own server setting), never to an address of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "assistant/account_service.h"

namespace quodra::ui {

inline constexpr std::size_t kApplicationNameLimit = 80;    // characters
inline constexpr std::size_t kApplicationDetailLimit = 100;
inline constexpr std::uint8_t kNoUseChosen = 255;
inline constexpr std::uint8_t kOtherUse = 5;

struct CreditsApplication {
  std::string name, company;
  std::uint8_t use = kNoUseChosen;  ///< 0-5 as `occupation_label`
  std::string use_detail;           ///< asked only for the other uses
  bool submit = false;              ///< Enter pressed in a field; the owner clears it
};

/// "Construction and shop drawings", …, "Others", translated; empty past 5.
std::string occupation_label(std::uint8_t use);
/// The entry just drawn gave up the keyboard focus with Enter pressed in this frame.
bool field_submitted();
/// The text cut to at most `limit` characters (never inside one).
std::string cut_to_characters(std::string_view text, std::size_t limit);

/// The grid rows of the form (a two-column table begun by the caller).
void credits_application_fields(CreditsApplication& form);

/// The request the account client sends for the form; none until a use is chosen. The
/// detail goes only with the other uses; blank or bad texts are the client's to refuse.
std::optional<assistant::Apply> credits_application_request(const CreditsApplication& form);

}  // namespace quodra::ui

/*
 * Draws the rows of the application form, editing a CreditsApplication in place, and turns that
 * form into the request for the service. Enter in a text field only raises `submit`; sending is
 * left to the caller, who also clears the flag. Typed text is cut by characters, not bytes.
 */
#include "ui/dialogs/account/credits_application.h"

#include <imgui.h>

#include <array>

#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/pickers/choice_lists.h"

namespace quodra::ui {

namespace {

// Leaves the cursor in the second column, so the field drawn next lands beside its label.
void application_label(const char* label) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(label));
  ImGui::TableNextColumn();
}

// A 300-point field holding at most `limit` characters; Enter in it asks to submit.
void application_field(const char* id, std::string& text, std::size_t limit, bool& submit) {
  ImGui::SetNextItemWidth(300);
  // The cut happens just on a frame with an edit; a longer text put in by other code stays until
  // then.
  if (edit_text_field(id, text)) text = cut_to_characters(text, limit);
  // The flag is raised but not written false, since the fields share it and a later one would wipe
  // out an earlier Enter.
  if (field_submitted()) submit = true;
}

}  // namespace

bool field_submitted() {
  // Asks about the last item drawn, so it must be called directly after the field. Key repeat is
  // off, so holding Enter counts once.
  return ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
}

std::string occupation_label(std::uint8_t use) {
  return use < APPLICATION_USAGES.size() ? tr_string(APPLICATION_USAGES[use]) : std::string();
}

std::string cut_to_characters(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    // Tested at the start of a character: with limit 1, a two-byte letter followed by "b" is cut
    // at index 2 and keeps both its bytes.
    if (count == limit) return std::string(text.substr(0, i));
    ++count;
  }
  return std::string(text);
}

void credits_application_fields(CreditsApplication& form) {
  application_label("Your name");
  application_field("##cc-account-name", form.name, kApplicationNameLimit, form.submit);
  application_label("Company");
  application_field("##cc-account-company", form.company, kApplicationNameLimit, form.submit);
  application_label("What you use Quodra for");
  const std::string caption =
      form.use < APPLICATION_USAGES.size() ? occupation_label(form.use) : tr_string("Choose one");
  if (begin_combo_box("cc-account-use", caption.c_str(), {300.0f, std::nullopt})) {
    std::optional<std::size_t> use;
    // With no use chosen (255) the list starts without a choice; `use` is read back only when the
    // list reports one.
    if (form.use < APPLICATION_USAGES.size()) use = form.use;
    if (application_usage_list(use)) form.use = static_cast<std::uint8_t>(*use);
    end_combo_box();
  }
  if (form.use == kOtherUse) {
    application_label("Tell us what you use it for");
    application_field("##cc-account-detail", form.use_detail, kApplicationDetailLimit, form.submit);
  }
}

std::optional<assistant::Apply> credits_application_request(const CreditsApplication& form) {
  // Must precede the cast below, as 255 is no use the service knows.
  if (form.use >= APPLICATION_USAGES.size()) return std::nullopt;
  assistant::Apply request;
  request.name = form.name;
  request.company = form.company;
  request.use = static_cast<assistant::ApplicationUse>(form.use);
  if (form.use == kOtherUse) request.other = form.use_detail;
  return request;
}

}  // namespace quodra::ui

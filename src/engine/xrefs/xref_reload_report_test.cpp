#include "engine/xrefs/xref_reload_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quodra::engine {
namespace {

TEST(XrefReloadReport, WarningsFollowTheirReferenceAndStayOutOfTheJson) {
  std::vector<std::string> warnings;
  auto reload = [](std::string_view name, std::vector<std::string>& w) {
    std::vector<XrefReloadRecord> out;
    if (name == "a") {
      w.push_back("nested X not followed");
      w.push_back("nested Y not followed");
      out.push_back({"A", "reloaded", XrefStatus::Loaded});  // the stored spelling
    } else {
      out.push_back({std::string(name), "plan.dwg: file not found", XrefStatus::NotFound});
    }
    // Emptying the list after the reference's own line gives the order A, X, Y, and lets "B" start
    // with no warnings left over.
    for (XrefReloadRecord& r : reload_warning_records(w)) out.push_back(std::move(r));
    return out;
  };
  const std::vector<XrefReloadRecord> records = reload_report_records({"a", "B"}, reload, warnings);
  // One line for A, two for its warnings and one for B make 4, which puts B at index 3.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1], (XrefReloadRecord{"", "nested X not followed", XrefStatus::Unresolved}));
  EXPECT_EQ(records[3].name, "B");
  EXPECT_TRUE(warnings.empty());
  const std::vector<nlohmann::json> json = reload_report_json(records);
  // Of the 4 records the 2 warnings have no name, so B moves up to index 1 here.
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0], nlohmann::json::parse(R"({"name":"A","status":"Loaded","detail":"reloaded"})"));
  EXPECT_EQ(json[1]["status"], "Not Found");
  // With no names the callback is not run, and both steps give an empty list.
  EXPECT_TRUE(reload_report_json(reload_report_records({}, reload, warnings)).empty());
  EXPECT_EQ(xref_status_text(XrefStatus::NotLoaded), "Not loaded");
}

}  // namespace
}  // namespace quodra::engine

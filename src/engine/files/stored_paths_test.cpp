// Stored and typed paths made absolute, and the paths refused.
#include "engine/files/stored_paths.h"

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

// Runs a table through resolve_file_path: each row gives a text, an optional base folder, and
// either the exact path or the exact refusal expected.
TEST(StoredPaths, ResolvedOrRefused) {
  using R = PathRefusal;
  struct Case {
    std::string_view text;
    std::optional<std::filesystem::path> base;
    // The alternative held decides which branch of the loop checks the row, so a new row must
    // spell an accepted path as std::string, not as a bare literal.
    std::variant<std::string, R> want;
  };
  // "../data.csv" against /plans/site drops "site" and gives /plans/data.csv, while
  // "../../../x.csv" against /a has more ".." than segments to remove and is Invalid.
  // "/a/com3.csv" shows that a device name counts in any folder and with an extension.
  const Case cases[] = {
      {" data.csv ", "/plans", std::string("/plans/data.csv")},
      {"./sub/../data.csv", "/plans/site", std::string("/plans/site/data.csv")},
      {"../data.csv", "/plans/site", std::string("/plans/data.csv")},
      {"..\\lib\\part.dwg", "/jobs/a", std::string("/jobs/lib/part.dwg")},
      {"/abs/./x.csv", std::nullopt, std::string("/abs/x.csv")},
      {"file:///abs/x.csv", std::nullopt, std::string("/abs/x.csv")},
      {"file://localhost/abs/x.csv", std::nullopt, std::string("/abs/x.csv")},
      {"../../../x.csv", "/a", R::Invalid},
      {"x.csv", std::nullopt, R::Invalid},
      {"", "/a", R::Invalid},
      {"//server/share/x.csv", std::nullopt, R::OtherComputer},
      {"\\\\server\\share\\x.csv", std::nullopt, R::OtherComputer},
      {"file://server/x.csv", std::nullopt, R::OtherComputer},
      {"\\\\.\\COM1", std::nullopt, R::Device},
      {"NUL", "/a", R::Device},
      {"/a/com3.csv", std::nullopt, R::Device},
      {"/dev/zero", std::nullopt, R::Device},
      {"http://example.org/x.csv", std::nullopt, R::NotFilePath},
  };
  for (const Case& c : cases) {
    auto r = resolve_file_path(c.text, c.base);
    if (const auto* want = std::get_if<std::string>(&c.want)) {
      // ASSERT, not EXPECT: the next line dereferences the result, which must hold a path by then.
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(r->string(), *want) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error(), std::get<R>(c.want)) << c.text;
    }
  }
  EXPECT_EQ(path_refusal_text(R::OtherComputer), "the path is on another computer");
  EXPECT_EQ(path_refusal_text(R::Invalid), "the path is not valid");
}

// The drawing argument names a file, so its last component is dropped ("site.dwg" leaves the
// working folder), whereas the typed base is itself a folder and "sub" stays in the result.
TEST(StoredPaths, StoredPathsFollowTheDrawingTypedPathsTheBase) {
  EXPECT_EQ(resolve_stored_path("links/a.csv", std::filesystem::path("/plans/site.dwg"))->string(), "/plans/links/a.csv");
  // A relative drawing path is made absolute against the working folder first.
  const auto cwd = std::filesystem::current_path();
  EXPECT_EQ(*resolve_stored_path("a.csv", std::filesystem::path("site.dwg")), cwd / "a.csv");
  EXPECT_EQ(*resolve_typed_path("  a.csv ", std::filesystem::path("sub")), cwd / "sub" / "a.csv");
  EXPECT_EQ(resolve_typed_path("a.csv", std::nullopt).error(), PathRefusal::Invalid);
}

}  // namespace
}  // namespace quodra::engine

/*
 * Pins down what the release parser and its gates let through, by feeding them literal answers,
 * addresses, names and checksum text. The list tests run the whole parser, so they also show that
 * a refused asset drops out alone while its release stays. The later tests call the gates
 * directly, mostly with one broken rule per input.
 */
#include "update/release.h"

#include <gtest/gtest.h>

namespace quodra::update {
namespace {

const ReleaseSite kSite{"https://github.com", "quodra/quodra"};
// kPage has no trailing slash and kDl has one: text added to kPage brings its own slash, while kDl
// + "/quodra.msi" means an empty tag segment.
const std::string kPage = "https://github.com/quodra/quodra/releases";
const std::string kDl = "https://github.com/quodra/quodra/releases/download/";

TEST(ReleaseList, KeepsFinalReleasesNewestFirst) {
  // Only a JSON true marks a draft or prerelease, so the strings "true" and "yes" leave their
  // entries in. A tag without a version, a -rc suffix, a non-object element and an object with a
  // "message" drop out. Build suffixes don't rank: +a stays before +b because the sort is stable.
  const char* answer = R"([
    {"tag_name":"v3.0.0","draft":true},
    {"tag_name":"v2.5.0","prerelease":true},
    {"tag_name":"nightly"},
    {"tag_name":"v2.0.0-rc.1"},
    {"tag_name":"v1.9.0","draft":"true"},
    {"tag_name":"2.0.0","prerelease":"yes"},
    {"tag_name":"1.2.0+a"}, {"tag_name":"1.2.0+b"},
    "text", 7, {"message":"Not Found","tag_name":"v9.0.0"}
  ])";
  auto list = parse_release_list(answer, kSite);
  ASSERT_TRUE(list) << list.error();
  std::vector<std::string> tags;
  for (const Release& r : *list) tags.push_back(r.tag_name);
  EXPECT_EQ(tags, (std::vector<std::string>{"2.0.0", "v1.9.0", "1.2.0+a", "1.2.0+b"}));
}

TEST(ReleaseList, RefusesAnswersThatAreNoList) {
  EXPECT_EQ(parse_release_list(R"({"message":"API rate limit"})", kSite).error(), "unexpected answer from GitHub");
  auto bad = parse_release_list("<html>", kSite);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("unreadable answer from GitHub (")) << bad.error();
  // An empty list is a valid answer, unlike an object or text that isn't JSON.
  EXPECT_TRUE(parse_release_list("[]", kSite)->empty());
}

TEST(ReleaseList, MembersFallBackToSafeDefaults) {
  // The first two assets survive with defaults: size 12.5 is no whole number and becomes 0, and a
  // digest prefix other than lower-case "sha256:" leaves the digest unset. The other four are
  // dropped for a backslash, an extra folder, an encoded slash and a foreign host.
  const std::string name121(121, 'n');
  const std::string answer = R"([{"tag_name":"v1.4.0","name":")" + name121 + R"(",
    "published_at":" 2024-05-01T12:00:00+02:00 ","body":7,
    "html_url":"https://github.com/quodra/quodra/releases/tag/v1.4.0#x",
    "assets":[
      {"name":"ok.msi","browser_download_url":")" + kDl + R"(v1.4.0/ok.msi","size":12.5,
       "digest":"sha256:)" + std::string(64, 'A') + R"("},
      {"name":"sized.msi","browser_download_url":")" + kDl + R"(v1.4.0/sized.msi","size":42,
       "digest":"SHA256:)" + std::string(64, 'a') + R"("},
      {"name":"..\\x.exe","browser_download_url":")" + kDl + R"(v1.4.0/x.exe"},
      {"name":"deep.msi","browser_download_url":")" + kDl + R"(v1.4.0/sub/deep.msi"},
      {"name":"enc.msi","browser_download_url":")" + kDl + R"(v1.4.0%2Fenc.msi"},
      {"name":"far.msi","browser_download_url":"https://evil.example/quodra/quodra/releases/download/v1/far.msi"}
    ]}])";
  auto list = parse_release_list(answer, kSite);
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 1u);
  const Release& r = list->front();
  EXPECT_EQ(r.name, std::string(120, 'n') + "\u2026");
  // 12:00 at +02:00 is 10:00 UTC; the blanks around the text are trimmed.
  EXPECT_EQ(r.published_at, 1714557600);
  EXPECT_EQ(r.html_url, kPage);
  EXPECT_TRUE(r.body.empty());
  ASSERT_EQ(r.assets.size(), 2u);
  EXPECT_EQ(r.assets[0].size, 0u);
  EXPECT_EQ(r.assets[0].digest, std::string(64, 'a'));
  EXPECT_EQ(r.assets[1].size, 42u);
  EXPECT_FALSE(r.assets[1].digest);
}

TEST(ReleaseList, ClipsAtCharacterBoundaries) {
  // The é takes bytes 120 and 121, so a cut at 120 would split it and moves back to 119.
  EXPECT_EQ(clip_text(std::string(119, 'a') + "é", 120), std::string(119, 'a') + "\u2026");
  EXPECT_EQ(clip_text("short", 120), "short");
  EXPECT_EQ(parse_rfc3339("2024-05-01T10:00:00Z"), 1714557600);
  EXPECT_FALSE(parse_rfc3339("2024-05-01"));
  EXPECT_FALSE(parse_rfc3339("2023-02-29T00:00:00Z"));
}

TEST(ReleaseAddresses, PagesAndDownloadsStayInTheRepository) {
  for (const std::string& ok : {kPage, kPage + "/tag/v1.4.0"}) EXPECT_TRUE(safe_html_url(ok, kSite)) << ok;
  for (const std::string& bad : {kPage + "/tag/v1.4.0#x", kPage + "/", kPage + "/tag//v1", kPage + "/tag/../x",
                                 std::string("https://github.com/other/repo/releases"), kPage + "/tag/a%20b",
                                 kPage + "/tag/a b", std::string("http://github.com/quodra/quodra/releases")})
    EXPECT_FALSE(safe_html_url(bad, kSite)) << bad;
  EXPECT_TRUE(is_safe_download_url(kDl + "v1.4.0/quodra.msi", kDl));
  // A download address is the base plus exactly one tag segment and one safe file name, with no
  // query or percent escape.
  for (const std::string& bad : {kDl + "v1.4.0/sub/quodra.msi", kDl + "v1.4.0%2Fquodra.msi", kDl + "../quodra.msi",
                                 kDl + "v1.4.0/q.msi?x=1", kDl + "/quodra.msi", kDl + "v1.4.0/.quodra.msi"})
    EXPECT_FALSE(is_safe_download_url(bad, kDl)) << bad;
  EXPECT_FALSE(is_safe_https_url("https://user@host/x"));
}

TEST(ReleaseAddresses, FileNamesCannotLeaveTheirFolder) {
  // The control character case is two literals because "\x01b" would be read as one escape, \x1b.
  for (const char* bad : {"", ".hidden", "..", "a/b", "a\\b", "con:1", "a|b", "a\x01" "b", "q?.msi"})
    EXPECT_FALSE(is_safe_file_name(bad)) << bad;
  EXPECT_FALSE(is_safe_file_name(std::string(201, 'a')));
  EXPECT_TRUE(is_safe_file_name(std::string(200, 'a')));
  EXPECT_TRUE(is_safe_file_name("quodra-1.4.0-linux-x86_64-portable.zip"));
}

TEST(ChecksumList, ReadsTheCommonFormat) {
  const std::string d(64, 'a'), D(64, 'B');
  // Only three lines count: CRLF, the * marker, upper-case digits and a missing final newline are
  // accepted. A missing name, 63 digits or a hidden name skips just that line.
  const std::string text = d + "  one.zip\r\n" + D + " *two.zip\n" + d + "   \n" + std::string(63, 'a') +
                           " short.zip\n" + d + " .hidden\n# comment\n\n" + d + " last.zip";
  auto list = parse_checksum_list(text);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].file_name, "one.zip");
  EXPECT_EQ(list[1].file_name, "two.zip");
  EXPECT_EQ(list[1].digest, std::string(64, 'b'));
  EXPECT_EQ(list[2].file_name, "last.zip");
}

TEST(ReleaseOrder, EntriesWithoutVersionGoLast) {
  std::vector<std::optional<VersionNumber>> v{std::nullopt, parse_version_text("1.0.0"), std::nullopt,
                                              parse_version_text("2.1.0")};
  order_by_optional_version(v);
  EXPECT_EQ(v[0]->text(), "2.1.0");
  EXPECT_EQ(v[1]->text(), "1.0.0");
  EXPECT_FALSE(v[2] || v[3]);
}

}  // namespace
}  // namespace quodra::update

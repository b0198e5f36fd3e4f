/*
 * Exercises key parsing, signature checks, release selection and the verified download against a
 * local HTTP server, with lists signed by test keys. The fixture's make() publishes a release's
 * files on the host and returns a Release whose asset addresses point there. Tests then change the
 * served files or the configured keys and call install() or pick_signed_release(). The order
 * matters: the list is signed inside make(), so a later change to the served bytes is what breaks
 * the signature or the digest.
 */
#include "update/signed.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <map>
#include <mutex>
#include <set>

#include "update/app_descriptor.h"
#include "update/http.h"
#include "update/testing/minisign_keys.h"
#include "update/testing/test_files.h"
#include "update/testing/test_http_server.h"

namespace quodra::update {
namespace {
namespace fs = std::filesystem;
using testing::MinisignKeys;
using testing::TestConnection;
using testing::TestHttpServer;
using testing::TestRequest;
using testing::sha256_hex;

TEST(UpdateKeys, ReadsKeyLinesAndRefusesTheRest) {
  const MinisignKeys keys("keys");
  const std::string k = keys.public_key();
  // The indented comment is skipped only because blanks are trimmed before the '#' is looked for.
  EXPECT_TRUE(parse_update_keys("# only comments\n\n  # indented comment\n")->empty());
  // Mixes a CRLF line end with blanks and tabs around a key. The same key given twice counts as
  // two entries.
  auto two = parse_update_keys("# keys\r\n \t" + k + "\t \n" + k + "\n");
  ASSERT_TRUE(two) << two.error();
  EXPECT_EQ(two->size(), 2u);
  struct Case { std::string text; std::string error; };
  const std::string other_alg = "WGQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";  // "Xd" + 40 bytes
  // The form feed case shows that only spaces and tabs are trimmed: '\f' reaches the decoder,
  // which stops there, and the leftover character refuses the line. The last case has the right
  // length and so gets as far as the algorithm check.
  for (const Case& c : {Case{"\xEF\xBB\xBF" + k, "the update keys start with a byte order mark"},
                        {"# c\n\nnot-a-key\n",
                         "line 3 of the update keys isn't a minisign public key (Invalid encoding in minisign data)"},
                        {k + "\f\n", "line 1 of the update keys isn't a minisign public key (Invalid encoding in "
                                     "minisign data)"},
                        {other_alg, "line 1 of the update keys isn't a minisign public key (This signature algorithm "
                                    "is not supported by this implementation)"}})
    EXPECT_EQ(parse_update_keys(c.text).error(), c.error);
}

TEST(UpdateKeys, SignaturesVerifyOnlyUntouchedListsByKnownKeys) {
  const MinisignKeys a("a"), b("b");
  const auto ab = *parse_update_keys(a.public_key() + "\n" + b.public_key());
  const auto only_a = *parse_update_keys(a.public_key());
  const std::string list = std::string(64, 'a') + "  quodra-1.0.0-linux-x86_64-portable.zip\n";
  const std::string sig = b.sign(list);
  // The list is signed by `b`, the second of the two keys, hence index 1.
  EXPECT_EQ(verify_minisign(ab, sig, list), 1u);
  EXPECT_FALSE(verify_minisign(only_a, sig, list));
  // One added space changes the digest, so the signature no longer fits.
  EXPECT_FALSE(verify_minisign(ab, sig, list + " "));
  // The legacy signature comes from a known key and covers this very list; the mode alone refuses
  // it.
  EXPECT_FALSE(verify_minisign(ab, b.sign(list, /*legacy=*/true), list));
  std::string forged_comment = sig;
  // The searched text is 18 characters, a line break and the 17 of the prefix, so the first four
  // characters of the comment are replaced. The leading line break keeps the search from matching
  // inside "untrusted comment: " on the first line. The signature over the list stays valid, and
  // only the global signature fails.
  forged_comment.replace(forged_comment.find("\ntrusted comment: ") + 18, 4, "evil");
  EXPECT_FALSE(verify_minisign(ab, forged_comment, list));
  EXPECT_FALSE(reads_as_minisign_signature("untrusted comment: x\nnot base64\n"));
}

// A release host serving one repository's release files from a map, with counters.
struct ReleaseHost {
  // Taken by both the server's handler and put(), so a request never reads the map while put()
  // changes it.
  std::mutex mutex;
  std::map<std::string, std::string> files;  // path -> bytes
  std::set<std::string> unsized;               // paths served without Content-Length
  // Declared after the members its handler uses, so they exist before the server starts and are
  // destroyed only after it.
  TestHttpServer server{[this](const TestRequest& r, TestConnection& c) {
    std::lock_guard lock(mutex);
    auto it = files.find(r.path);
    if (it == files.end()) c.answer(404, "");
    else if (unsized.contains(r.path)) c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + it->second);
    else c.answer(200, it->second);
  }};
  std::string base() const { return server.url("/o/r/releases/download/"); }
  // Putting the same tag and name again replaces the served bytes. With `listed` false the
  // returned asset has size 0 while the file is served as usual.
  ReleaseAsset put(const std::string& tag, const std::string& name, const std::string& bytes, bool listed = true) {
    std::lock_guard lock(mutex);
    files["/o/r/releases/download/" + tag + "/" + name] = bytes;
    return ReleaseAsset{name, base() + tag + "/" + name, {}, listed ? bytes.size() : 0};
  }
};

struct SignedRelease : ::testing::Test {
  void SetUp() override {
    // The process id and the test name give each test its own folder, even when several test
    // processes run at once.
    dir = fs::temp_directory_path() / ("quodra_signed_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    app.update_keys = "# test key\n" + keys.public_key() + "\n";
    client.retry_unit = std::chrono::milliseconds(5);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A release tagged v{version} with its portable archive, a checksum list and (unless
  // told otherwise) the list's signature.
  Release make(const std::string& version, const std::string& list_version = "", bool sign = true) {
    // The order of the assets is fixed: archive at 0, list at 1, signature last. install() and the
    // tests that remove an asset depend on it.
    Release r;
    r.tag_name = "v" + version;
    r.version = parse_version_text(version);
    const std::string zip_name = "quodra-" + version + "-linux-x86_64-portable.zip";
    const std::string zip = "archive of " + version;
    r.assets.push_back(host.put(r.tag_name, zip_name, zip));
    // With a `list_version` the list names another version's archive but is still properly signed:
    // make("2.9.0", "2.8.0") lists the 2.8.0 file name with the digest of the 2.9.0 archive.
    const std::string listed = list_version.empty() ? zip_name : "quodra-" + list_version + "-linux-x86_64-portable.zip";
    const std::string list = sha256_hex(zip) + "  " + listed + "\n";
    r.assets.push_back(host.put(r.tag_name, "SHA256SUMS.txt", list));
    if (sign) r.assets.push_back(host.put(r.tag_name, "SHA256SUMS.txt.minisig", keys.sign(list)));
    return r;
  }
  // Installs the archive, asset 0, with no control and no progress callback, so the defaults for
  // both are covered as well.
  std::expected<DownloadedAsset, std::string> install(const Release& r) {
    return verify_release_checksums(app, r, r.assets[0], DownloadTransfer{&client, AppFolders{dir, dir}, nullptr, {}});
  }

  const MinisignKeys keys{"signed"};
  ReleaseHost host;
  AppDescriptor app;
  UpdateHttpClient client{""};
  fs::path dir;
};

TEST_F(SignedRelease, SignedAssetIsDownloadedAndVerified) {
  Release r = make("1.4.0");
  auto got = install(r);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->path, dir / "downloads" / r.assets[0].name);
  EXPECT_EQ(testing::read_file(got->path), "archive of 1.4.0");
  // The digest returned is the one from the signed list; make() wrote it there from the same
  // archive bytes.
  EXPECT_EQ(got->signed_digest, sha256_hex("archive of 1.4.0"));
}

TEST_F(SignedRelease, EveryRoadWithoutAValidSignatureIsRefused) {
  const std::string no_sig(kNoValidSignature);
  Release unsigned_release = make("1.0.0", "", /*sign=*/false);
  EXPECT_EQ(install(unsigned_release).error(), no_sig);

  Release tampered_list = make("1.1.0");
  // The archive's own entry is untouched, yet the added line invalidates the whole list.
  host.files["/o/r/releases/download/v1.1.0/SHA256SUMS.txt"] += std::string(64, 'b') + "  extra.zip\n";
  EXPECT_EQ(install(tampered_list).error(), no_sig);

  Release wrong_key = make("1.2.0");
  const MinisignKeys other("other");
  // The release stays signed by `keys`, while the app now knows only the other key. The cases
  // below replace the setting again, so their order matters.
  app.update_keys = other.public_key();
  EXPECT_EQ(install(wrong_key).error(), no_sig);

  app.update_keys = "# no key configured\n";
  EXPECT_EQ(install(make("1.3.0")).error(), no_sig);
  // Unreadable keys give the same message as a missing signature, not the parse error.
  app.update_keys = "\xEF\xBB\xBF" + keys.public_key();
  EXPECT_EQ(install(make("1.3.1")).error(), no_sig);

  // Restores the right key; otherwise the cases below would fail for the wrong reason.
  app.update_keys = keys.public_key();
  Release without_list = make("1.5.0");
  // Removes the list at index 1 but leaves the signature asset, which is useless alone.
  without_list.assets.erase(without_list.assets.begin() + 1);
  EXPECT_EQ(install(without_list).error(), no_sig);

  Release tampered_asset = make("1.6.0");
  // As long as the original, 16 characters, so the size gives nothing away and only the digest
  // can.
  host.files["/o/r/releases/download/v1.6.0/" + tampered_asset.assets[0].name] = "archive of 1.6.X";
  EXPECT_EQ(install(tampered_asset).error(), "the download doesn't match its published checksum, so it wasn't installed");
  EXPECT_FALSE(fs::exists(dir / "downloads" / tampered_asset.assets[0].name));

  // The signature is valid here; the install fails because the list has no entry under the
  // archive's name.
  Release other_file = make("1.7.0", "1.6.9");
  EXPECT_EQ(install(other_file).error(),
            "the release publishes no checksum for " + other_file.assets[0].name +
                ", so it can't be verified and wasn't installed. Try again later, or report it on GitHub.");
}

TEST_F(SignedRelease, SignatureBesideTheListAndOversizedSignatures) {
  Release r = make("2.0.0");
  // Without a signature asset the signature is looked for at the list's address + ".minisig".
  host.put("v2.0.0", "SHA256SUMS.txt.minisig", host.files.at("/o/r/releases/download/v2.0.0/SHA256SUMS.txt.minisig"));
  // Drops only the asset entry. The host still serves the file, so the fallback address finds it.
  r.assets.pop_back();
  ASSERT_TRUE(install(r));

  Release big = make("2.1.0");
  // One byte over the limit of 4096.
  host.files["/o/r/releases/download/v2.1.0/SHA256SUMS.txt.minisig"] = std::string(4097, 'x');
  const std::string at = host.server.url("").substr(std::string_view("http://").size());
  EXPECT_EQ(install(big).error(), "couldn't fetch the release's checksums (" + at + " sent more than 4096 bytes). Try again");
  Release unsized = make("2.2.0");
  host.files["/o/r/releases/download/v2.2.0/SHA256SUMS.txt.minisig"] = std::string(4097, 'x');
  // With no Content-Length the excess shows only while reading, which takes another error path and
  // gives another message.
  host.unsized.insert("/o/r/releases/download/v2.2.0/SHA256SUMS.txt.minisig");
  EXPECT_EQ(install(unsized).error(), "couldn't fetch the release's checksums (unreadable answer (the response body is "
                                      "larger than request limit: 4097)). Try again");
  // While selecting, only passed over, also when no length tells the size beforehand.
  auto picked = pick_signed_release(app, {big, unsized}, client);
  ASSERT_TRUE(picked) << picked.error();
  // The outer value is present and the inner one empty: nothing to offer, but no error either.
  EXPECT_FALSE(*picked);
}

TEST_F(SignedRelease, PicksTheNewestReleaseSignedForItsOwnVersion) {
  // 3.0.0 has no signature and 2.9.0 lists only a 2.8.0 file, so both are passed over. 2.8.0 and
  // 2.7.0 would both qualify, and the earlier one wins.
  std::vector<Release> candidates{make("3.0.0", "", false), make("2.9.0", "2.8.0"), make("2.8.0"), make("2.7.0")};
  auto picked = pick_signed_release(app, candidates, client);
  ASSERT_TRUE(picked && *picked);
  EXPECT_EQ((*picked)->tag_name, "v2.8.0");

  std::vector<Release> six;
  for (int i = 0; i < 5; ++i) six.push_back(make("4.0." + std::to_string(i), "", false));
  // The sixth release is properly signed, but the five unsigned ones use up the candidates that
  // are looked at.
  six.push_back(make("4.0.9"));
  EXPECT_FALSE(*pick_signed_release(app, six, client));

  const auto before = host.server.requests().size();
  app.update_keys = "";
  // `candidates` can be used again because the function takes the vector by value and moved only
  // from its own copy.
  EXPECT_FALSE(*pick_signed_release(app, candidates, client));
  EXPECT_EQ(host.server.requests().size(), before);  // nothing fetched without a key
}

}  // namespace
}  // namespace quodra::update

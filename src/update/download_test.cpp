#include "update/download.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "update/http.h"
#include "update/log.h"
#include "update/testing/test_files.h"
#include "update/testing/test_http_server.h"

namespace quodra::update {
namespace {
namespace fs = std::filesystem;
using testing::TestConnection;
using testing::TestHttpServer;
using testing::TestRequest;
using testing::read_file;
using testing::sha256_hex;

struct Download : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quodra_dl_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    client.retry_unit = std::chrono::milliseconds(5);
    for (int i = 0; i < 3000; ++i) payload += char('a' + i % 26);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::expected<void, std::string> run(const std::string& url, std::uint64_t size, const std::string& digest) {
    return download_release_file(client, url, dir / "pkg.zip", size, digest, control, {});
  }

  fs::path dir;
  UpdateHttpClient client{""};
  DownloadControl control{0};
  std::string payload;
};

// Answers like a file server with byte ranges: the whole file, or from the asked offset.
void serve_ranges(const std::string& body, const TestRequest& r, TestConnection& c, std::size_t cut_at = 0) {
  std::size_t from = 0;
  if (const std::string* range = r.header("range")) from = std::stoul(range->substr(6));
  std::string part = body.substr(from);
  if (cut_at && part.size() > cut_at) {  // announce all, send a chunk, drop the connection
    c.send("HTTP/1.1 " + std::string(from ? "206" : "200") + " X\r\nContent-Length: " + std::to_string(part.size()) +
           (from ? "\r\nContent-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                       std::to_string(body.size())
                 : "") +
           "\r\n\r\n" + part.substr(0, cut_at));
    return;
  }
  if (from)
    c.answer(206, part, {"Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                             std::to_string(body.size())});
  else
    c.answer(200, part);
}

TEST_F(Download, CutDownloadResumesWithARange) {
  std::atomic<int> calls{0};
  TestHttpServer server([&](const TestRequest& r, TestConnection& c) {
    serve_ranges(payload, r, c, calls++ < 2 ? 1000 : 0);
  });
  std::vector<DownloadProgress> seen;
  auto ok = download_release_file(client, server.url("/pkg.zip"), dir / "pkg.zip", payload.size(), sha256_hex(payload),
                                  control, [&](const DownloadProgress& p) { seen.push_back(p); });
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(read_file(dir / "pkg.zip"), payload);
  EXPECT_FALSE(fs::exists(part_file_path(dir / "pkg.zip", payload.size())));
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_FALSE(reqs[0].header("range"));
  EXPECT_EQ(*reqs[1].header("range"), "bytes=1000-");
  EXPECT_EQ(*reqs[2].header("range"), "bytes=2000-");
  EXPECT_EQ(*reqs[0].header("accept-encoding"), "identity");
  EXPECT_EQ(seen.back().done, payload.size());

  // The right bytes already in place: no request at all.
  ASSERT_TRUE(run(server.url("/pkg.zip"), payload.size(), sha256_hex(payload)));
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(Download, PartFileSurvivesAPauseAndIsContinued) {
  fs::create_directories(dir);
  // The part file a paused download leaves beside the destination.
  const fs::path part = dir / (std::string("pkg.zip.") + std::to_string(payload.size()) + ".part");
  std::ofstream(part, std::ios::binary) << payload.substr(0, 1234);
  TestHttpServer server([&](const TestRequest& r, TestConnection& c) { serve_ranges(payload, r, c); });
  ASSERT_TRUE(run(server.url("/pkg.zip"), payload.size(), sha256_hex(payload)));
  EXPECT_EQ(*server.requests().at(0).header("range"), "bytes=1234-");
  EXPECT_FALSE(fs::exists(part));
  EXPECT_EQ(read_file(dir / "pkg.zip"), payload);
}

TEST_F(Download, PartFileOfAnotherBuildIsNotKept) {
  // Left by a build of the same name: longer than listed it is dropped before any request;
  // shorter it is resumed, fails the digest and is fetched once more from the start.
  struct Case { std::size_t stale; std::vector<bool> ranged; };
  for (const Case& c : {Case{payload.size() + 5, {false}}, Case{700, {true, false}}}) {
    fs::create_directories(dir);
    std::ofstream(part_file_path(dir / "pkg.zip", payload.size()), std::ios::binary) << std::string(c.stale, 'z');
    TestHttpServer server([&](const TestRequest& r, TestConnection& conn) { serve_ranges(payload, r, conn); });
    ASSERT_TRUE(run(server.url("/pkg.zip"), payload.size(), sha256_hex(payload))) << c.stale;
    EXPECT_EQ(read_file(dir / "pkg.zip"), payload);
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), c.ranged.size()) << c.stale;
    for (std::size_t i = 0; i < reqs.size(); ++i) EXPECT_EQ(reqs[i].header("range") != nullptr, c.ranged[i]) << c.stale;
    fs::remove_all(dir);
  }
}

TEST_F(Download, TamperedFileIsFetchedOnceMoreThenRefused) {
  std::string tampered = payload;
  tampered[10] ^= 1;
  TestHttpServer server([&](const TestRequest& r, TestConnection& c) { serve_ranges(tampered, r, c); });
  auto r = run(server.url("/pkg.zip"), payload.size(), sha256_hex(payload));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the download doesn't match its published checksum, so it wasn't installed");
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_FALSE(fs::exists(dir / "pkg.zip"));
  EXPECT_FALSE(fs::exists(part_file_path(dir / "pkg.zip", payload.size())));
}

TEST_F(Download, RefusalsThatEndTheDownload) {
  TestHttpServer server([&](const TestRequest& r, TestConnection& c) {
    if (r.path == "/longer") c.answer(200, payload + "x");
    else if (r.path == "/unlisted-longer") {
      c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
      c.send(payload + "x");
    } else if (r.path == "/gzip") c.answer(200, payload, {"Content-Encoding: gzip"});
    else if (r.path == "/IDENTITY") c.answer(200, payload, {"Content-Encoding: IDENTITY"});
    else c.answer(410, "");
  });
  const std::string digest = sha256_hex(payload);
  const std::string size = std::to_string(payload.size());
  struct Case { const char* path; std::string message; };
  for (const Case& c : {Case{"/longer", "the server offered " + std::to_string(payload.size() + 1) +
                                            " bytes, but the release lists " + size},
                        {"/unlisted-longer", "the server sent more than the permitted size of " + size + " bytes"},
                        {"/gzip", "unexpected Content-Encoding 'gzip' on binary artifact download"},
                        {"/gone", "the file is no longer on the release page"}}) {
    auto r = run(server.url(c.path), payload.size(), digest);
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error(), c.message);
    EXPECT_FALSE(fs::exists(dir / "pkg.zip"));
  }
  const fs::path fresh = dir / "fresh" / "pkg.zip";
  for (const std::string& bad : {std::string(), std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'g')})
    EXPECT_EQ(download_release_file(client, server.url("/IDENTITY"), fresh, payload.size(), bad, control, {}).error(),
              "the release publishes no valid checksum for this file, so it wasn't downloaded");
  EXPECT_FALSE(fs::exists(fresh.parent_path()));  // nothing touched before the checksum is known good
  EXPECT_TRUE(run(server.url("/IDENTITY"), payload.size(), digest));
}

TEST_F(Download, StallingServerEndsInAPauseAndCancelRemovesThePart) {
  client.loopback_download.head = std::chrono::milliseconds(100);
  TestHttpServer server([&](const TestRequest&, TestConnection&) {
    for (int i = 0; i < 24 && !server.stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  auto r = run(server.url("/pkg.zip"), payload.size(), sha256_hex(payload));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "paused");
  EXPECT_EQ(server.requests().size(), 8u);

  fs::create_directories(dir);
  const fs::path part = part_file_path(dir / "pkg.zip", payload.size());
  std::ofstream(part) << "half";
  control = 2;
  EXPECT_EQ(run(server.url("/pkg.zip"), payload.size(), sha256_hex(payload)).error(), "cancelled");
  EXPECT_FALSE(fs::exists(part));
}

TEST_F(Download, SameBytesAgainAreNoProgress) {
  // Ignores the range: a fresh 200 each time that breaks off after the same first bytes.
  TestHttpServer server([&](const TestRequest&, TestConnection& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nabc");
  });
  client.retry_unit = std::chrono::milliseconds(1);
  auto log = update_log("velder_update::http");
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  log->sinks().push_back(sink);
  const std::string url = server.url("/pkg.zip");
  auto r = run(url, 10, sha256_hex("abcdefghij"));
  log->sinks().pop_back();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "paused");
  EXPECT_EQ(server.requests().size(), 8u);
  const auto lines = sink->last_formatted();
  EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& l) {
    return l.find(url + ": no progress after 8 attempts; pausing") != std::string::npos;
  }));
}

TEST_F(Download, UnreadablePartialAnswerIsRetried) {
  fs::create_directories(dir);
  std::ofstream(part_file_path(dir / "pkg.zip", payload.size()), std::ios::binary) << payload.substr(0, 40);
  std::atomic<int> calls{0};
  TestHttpServer server([&](const TestRequest& r, TestConnection& c) {
    if (calls++ == 0) c.answer(206, payload.substr(40), {"Content-Range: items 40-99/100"});
    else serve_ranges(payload, r, c);
  });
  ASSERT_TRUE(run(server.url("/pkg.zip"), payload.size(), sha256_hex(payload)));
  EXPECT_EQ(server.requests().size(), 2u);
}

// A length the server garbled ends the attempt as an answer that came, not as no connection.
TEST_F(Download, AnswerWithAnUnreadableLengthIsRetriedAndSaidSo) {
  std::atomic<int> calls{0};
  TestHttpServer server([&](const TestRequest& r, TestConnection& c) {
    if (calls++ == 0) c.send("HTTP/1.1 200 OK\r\nContent-Length: abc\r\nConnection: close\r\n\r\n" + payload);
    else serve_ranges(payload, r, c);
  });
  auto log = update_log("velder_update::http");
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  log->sinks().push_back(sink);
  const std::string url = server.url("/pkg.zip");
  auto ok = run(url, payload.size(), sha256_hex(payload));
  log->sinks().pop_back();
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(server.requests().size(), 2u);
  const auto lines = sink->last_formatted();
  EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& l) {
    return l.find(url + ": the server sent an answer with an unreadable length; retrying") != std::string::npos;
  })) << (lines.empty() ? "" : lines.back());
}

}  // namespace
}  // namespace quodra::update

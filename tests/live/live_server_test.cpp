// The live page's server: its own routes and nothing else, the pictures as
// the run last wrote them, and a memory that stays bounded however long the
// run goes on.
#include <gtest/gtest.h>

#include <string>

#include "live/live_state.h"
#include "tests/support/files.h"

#ifdef EVOPIC_HAVE_LIVE_SERVER
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "live/live_server.h"
#include "picture/rgb_picture.h"
#endif

namespace {

using evopic::testsupport::ScratchDir;

// Publishes three times as many distinct RMSE values as the list may hold, so the state has to
// thin it, then checks what survives: the first sample, the newest one and at least half the
// permitted number.
TEST(LiveState, KeepsABoundedListOfRmseChangesWithTheFirstAndTheNewest) {
  LiveState state;
  LiveFigures figures;
  // A negative RMSE stands for not measured yet and must leave no sample.
  figures.rmse = -1;
  state.publish(figures);
  EXPECT_TRUE(state.samples().empty()) << "no RMSE measured yet, nothing to plot";
  const unsigned published = 3 * LiveState::kMaxSamples;
  for (unsigned k = 0; k < published; ++k) {
    figures.seconds = k;
    // The RMSE falls by one at each step, so each round brings a new value and the last one is
    // 10000 - (published - 1).
    figures.rmse = 10000.0 - k;
    state.publish(figures);
    state.publish(figures);  // the same RMSE again adds nothing
  }
  const auto samples = state.samples();
  ASSERT_LE(samples.size(), LiveState::kMaxSamples);
  EXPECT_GE(samples.size(), LiveState::kMaxSamples / 2);
  EXPECT_EQ(samples.front().rmse, 10000.0);
  EXPECT_EQ(samples.back().rmse, 10000.0 - (published - 1));
  // Strictly rising times also show that the repeated publish left no second sample, since both
  // calls carry the same seconds.
  for (size_t k = 1; k < samples.size(); ++k) EXPECT_LT(samples[k - 1].seconds, samples[k].seconds);
  state.finish();
  EXPECT_FALSE(state.figures().running);
}

#ifdef EVOPIC_HAVE_LIVE_SERVER

TEST(LiveServer, ReadsAnAddressAsPortOrHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"8080", true, "127.0.0.1", 8080},
      {"0", true, "127.0.0.1", 0},
      {"0.0.0.0:80", true, "0.0.0.0", 80},
      {"[::1]:9000", true, "::1", 9000},
      {"localhost:1", true, "localhost", 1},
      {"65536", false, "", 0},
      {"", false, "", 0},
      {":8080", false, "", 0},
      {"80x", false, "", 0},
      {"-1", false, "", 0},
      {"host:", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string host, err;
    // Starting at -1 lets the case with port 0 show that the port was really written.
    int port = -1;
    EXPECT_EQ(LiveServer::parseAddress(c.text, &host, &port, &err), c.ok) << err;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    } else {
      // A refusal has to name the option the user typed.
      EXPECT_NE(err.find("--serve"), std::string::npos) << err;
    }
  }
}

// The example target with one level of its last pixel set.
std::string tinyBmp(uint8_t blue) {
  std::string bytes =
      evopic::testsupport::readFile(std::string(EVOPIC_SOURCE_DIR) + "/examples/rose.bmp");
  // The third byte from the end is overwritten, so two results have the same length and differ in
  // this byte alone. The example must be readable and hold at least three bytes, or the index runs
  // below zero.
  bytes[bytes.size() - 3] = static_cast<char>(blue);
  return bytes;
}

// A running server on a scratch directory with one target and one best picture, plus a client for
// it. Members are destroyed in reverse order, so the client and the server go before the state the
// server points to and the directory it reads from; keep the declarations in this order.
struct Served {
  ScratchDir dir{"live"};
  LiveState state;
  std::unique_ptr<LiveServer> server;
  std::unique_ptr<httplib::Client> client;

  Served() {
    dir.write("target.bmp", tinyBmp(1));
    dir.write("best.bmp", tinyBmp(2));
    // Lies beside the served pictures, so the path tests below have a real file they could reach
    // if a route let them.
    dir.write("secret.txt", "not to be served");
    server = std::make_unique<LiveServer>(&state, "run \"one\"", dir.file("target.bmp"),
                                          std::vector<LivePicture>{{"best", dir.file("best.bmp")}});
    std::string err;
    // Port 0 lets the system pick a free port, which port() then reports to the client. A
    // constructor cannot use the ASSERT macros, because they return from the function, hence
    // EXPECT.
    EXPECT_TRUE(server->start("127.0.0.1", 0, &err)) << err;
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  int status(const std::string& path) {
    auto res = client->Get(path.c_str());
    // -1 means no HTTP answer came at all, which no expected status matches.
    return res ? res->status : -1;
  }
  std::string body(const std::string& path) {
    auto res = client->Get(path.c_str());
    // Any status but 200 gives an empty text, so comparing with a picture also checks that the
    // request succeeded.
    return res && res->status == 200 ? res->body : "";
  }
};

TEST(LiveServer, ServesItsOwnRoutesOnly) {
  Served s;
  struct Case {
    const char* path;
    int status;
  };
  // One picture is served, so index 0 is the only valid one under /best. The paths with dots,
  // plain or as %2e, aim at secret.txt, and the twenty-digit index is too large for 64 bits; it
  // must give 404 rather than wrap round to a valid index.
  const Case cases[] = {
      {"/", 200},
      {"/state", 200},
      {"/target", 200},
      {"/best/0", 200},
      {"/frame/0", 200},
      {"/best/1", 404},
      {"/frame/7", 404},
      {"/best/-1", 404},
      {"/best/0/../../secret.txt", 404},
      {"/secret.txt", 404},
      {"/../secret.txt", 404},
      {"/%2e%2e/secret.txt", 404},
      {"/best/99999999999999999999", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(s.status(c.path), c.status);
  }
  // Compared inside EXPECT_TRUE so that a failure does not print whole binary pictures.
  EXPECT_TRUE(s.body("/target") == tinyBmp(1));
  EXPECT_TRUE(s.body("/best/0") == tinyBmp(2));
  // The quotes in the title must arrive escaped, or the JSON would end the string early.
  EXPECT_NE(s.body("/state").find("\"title\":\"run \\\"one\\\"\""), std::string::npos)
      << s.body("/state");
}

TEST(LiveServer, ShowsTheNewestWholePictureAndKeepsItsVersionsAsFrames) {
  Served s;
  LiveFigures figures;
  figures.seconds = 1;
  figures.rmse = 12.5;
  // Published before the picture changes, because the new frame is expected to carry these
  // figures: 1 second and RMSE 12.5.
  s.state.publish(figures);
  // The run replaces its best picture by renaming a whole new file.
  s.dir.write("best.tmp", tinyBmp(3));
  std::rename(s.dir.file("best.tmp").c_str(), s.dir.file("best.bmp").c_str());
  // Makes the server look at the file now, so the checks need not wait for it.
  s.server->refresh();
  EXPECT_TRUE(s.body("/best/0") == tinyBmp(3));
  EXPECT_TRUE(s.body("/frame/0") == tinyBmp(2));
  EXPECT_TRUE(s.body("/frame/1") == tinyBmp(3));
  // The figures' JSON is made again at most ten times a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const std::string state = s.body("/state");
  // The picture found at the start is version 1 and frame 0; the replacement makes version 2 and
  // frame 1.
  EXPECT_NE(state.find("\"version\":2"), std::string::npos) << state;
  EXPECT_NE(state.find("{\"id\":1,\"seconds\":1,\"rmse\":12.5}"), std::string::npos) << state;
}

TEST(LiveServer, ShowsTheRunsNewestBestFromMemoryNotFromItsFile) {
  Served s;
  s.server->showFirstFromState();
  s.server->refresh();
  EXPECT_TRUE(s.body("/best/0") == tinyBmp(2)) << "no best handed over yet: the file";
  evopic::RgbPicture drawing;
  drawing.width = 3;
  drawing.height = 2;
  // 3 x 2 pixels of three components take 18 values.
  drawing.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  std::string png;
  // The expected answer is the PNG encoding of the drawing, so it cannot be mistaken for the BMP
  // file on disk.
  ASSERT_TRUE(evopic::encodePng(drawing, &png));
  s.state.publishBest(drawing);
  // The run writes its best picture file later than it hands the best over:
  // an older file on disk must not take the newest best's place.
  s.dir.write("best.tmp", tinyBmp(3));
  std::rename(s.dir.file("best.tmp").c_str(), s.dir.file("best.bmp").c_str());
  s.server->refresh();
  // A second look at an unchanged best must add nothing, which the 404 for frame 2 below confirms;
  // it also shows that the file written meanwhile became no frame.
  s.server->refresh();
  EXPECT_TRUE(s.body("/best/0") == png);
  EXPECT_TRUE(s.body("/frame/1") == png);
  EXPECT_EQ(s.status("/frame/2"), 404) << "one frame for one best, however often it is looked at";
}

TEST(LiveServer, ThinsItsFramesToABoundedNumber) {
  Served s;
  for (unsigned k = 0; k < 3 * LiveServer::kMaxFrames; ++k) {
    // The blue level repeats after 256 rounds, but k + 1 extra bytes give every version a length
    // of its own, so each one counts as a new picture.
    s.dir.write("best.tmp", tinyBmp(static_cast<uint8_t>(k)) + std::string(k + 1, 'x'));
    std::rename(s.dir.file("best.tmp").c_str(), s.dir.file("best.bmp").c_str());
    s.server->refresh();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const std::string state = s.body("/state");
  size_t frames = 0;
  // Each frame's JSON object opens with its id, so counting these openings counts the frames
  // listed.
  for (size_t at = state.find("{\"id\":"); at != std::string::npos;
       at = state.find("{\"id\":", at + 1)) {
    ++frames;
  }
  EXPECT_LE(frames, LiveServer::kMaxFrames);
  EXPECT_GE(frames, LiveServer::kMaxFrames / 2);
  // Thinning must drop frames from between and keep ids unchanged: id 0 still answers after three
  // times the limit has gone by.
  EXPECT_EQ(s.status("/frame/0"), 200) << "the first frame stays";
}

// A loopback socket connected to port, or -1.
int connectTo(int port) {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (sock >= 0 && connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return sock;
  }
  // The descriptor is closed on a failed connect, so the caller owns a socket only when the result
  // is not -1.
  if (sock >= 0) close(sock);
  return -1;
}

// Whether the server closes the socket before the deadline (whatever it
// answers first).
bool closedBy(int sock, std::chrono::steady_clock::time_point deadline) {
  char buffer[512];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{sock, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the time left is worked out afresh,
    // so the loop still ends at the deadline.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    // Bytes of an answer are read and dropped. Zero means the server closed the connection, and an
    // error such as a reset counts as closed too.
    if (recv(sock, buffer, sizeof buffer, 0) <= 0) return true;
  }
}

TEST(LiveServer, IdleAndSlowConnectionsNeverStallAnotherViewer) {
  // Tabs left open and half-sent requests: each holds its connection open
  // and sends nothing more.
  Served s;
  std::vector<int> held;
  for (int k = 0; k < 64; ++k) {
    const int sock = connectTo(s.server->port());
    ASSERT_GE(sock, 0) << "connection " << k;
    held.push_back(sock);
    // Every second connection sends a request without the blank line that ends its headers, so 32
    // are silent and 32 are left half-sent.
    if (k % 2 == 1) {
      const std::string half = "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\n";
      // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a signal
      // that ends the test program.
      ASSERT_EQ(send(sock, half.data(), half.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(half.size()));
    }
  }
  httplib::Client viewer("127.0.0.1", s.server->port());
  viewer.set_connection_timeout(5);
  viewer.set_read_timeout(5);
  for (const char* path : {"/", "/state", "/best/0"}) {
    SCOPED_TRACE(path);
    auto res = viewer.Get(path);
    ASSERT_TRUE(res) << "no answer within 5 s beside 64 idle connections";
    EXPECT_EQ(res->status, 200);
  }
  // The server lets them go by itself, so they hold nothing for long.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (size_t k = 0; k < held.size(); ++k) {
    // All 64 share one deadline, so the 30 seconds cover the whole loop and not each connection.
    EXPECT_TRUE(closedBy(held[k], deadline)) << "connection " << k << " is still held";
    close(held[k]);
  }
}

TEST(LiveServer, StopsRightAfterItStarts) {
  // A run refused just after its page is served stops the server at once.
  LiveState state;
  // Each pass ends by destroying the server, which is its only stop. Fifty passes give a clash
  // between starting and stopping many chances to show, as a hang or a crash.
  for (int k = 0; k < 50; ++k) {
    LiveServer server(&state, "quick", "", {});
    std::string err;
    ASSERT_TRUE(server.start("127.0.0.1", 0, &err)) << err;
  }
}

TEST(LiveServer, RefusesAnAddressItCannotBind) {
  LiveState state;
  LiveServer first(&state, "a", "", {});
  std::string err;
  ASSERT_TRUE(first.start("127.0.0.1", 0, &err)) << err;
  LiveServer second(&state, "b", "", {});
  // The first server is still alive and holds the port the system gave it, so the second cannot
  // bind it. That port differs from run to run, so the message is compared up to the colon.
  EXPECT_FALSE(second.start("127.0.0.1", first.port(), &err));
  EXPECT_NE(err.find("cannot serve the live view on 127.0.0.1:"), std::string::npos) << err;
}

#endif

}  // namespace

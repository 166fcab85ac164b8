// The live view as a person sees it: a run started with --serve, its page
// opened in a headless browser. The best picture appears and changes as the
// run finds new bests, and the numbers on the page are the run's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "config/parameter.h"
#include "tests/support/command_run.h"
#include "tests/support/run_fixtures.h"

#ifdef EVOPIC_HAVE_LIVE_SERVER
#include <httplib.h>
#endif

namespace {

using evopic::testsupport::ScratchDir;

#ifdef EVOPIC_HAVE_LIVE_SERVER

const char* browser() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (evopic::testsupport::haveCommand(name)) return name;
  }
  return nullptr;
}

// The page after its script has run for a while: its DOM, or with shot a
// screenshot written there. A browser that has not answered within a minute
// is ended and started again, twice at most: on a loaded machine a start
// now and then never comes back.
std::string openPage(const ScratchDir& dir, const std::string& url, const std::string& shot = "") {
  const std::string what = shot.empty() ? "--dump-dom" : "--screenshot='" + shot + "'";
  std::string page;
  for (int attempt = 0; attempt < 3 && page.empty(); ++attempt) {
    std::filesystem::remove_all(dir.file("browser"));
    const std::string command =
        "timeout -k 5 60 " + std::string(browser()) +
        " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
        " --disable-background-networking --disable-component-update --disable-sync"
        " --user-data-dir='" +
        dir.file("browser") +
        "' --window-size=1100,1000"
        " --virtual-time-budget=2500 " +
        what + " '" + url + "' >'" + dir.file("page.html") + "' 2>/dev/null </dev/null";
    const bool answered = std::system(command.c_str()) == 0;
    page = answered && shot.empty() ? dir.read("page.html") : "";
    if (answered && !shot.empty()) return "";
  }
  return page;
}

// The data-NAME attribute of the element with the id, or "" without one.
std::string attribute(const std::string& page, const std::string& id, const std::string& name) {
  std::smatch m;
  const std::regex element("<[^>]*id=\"" + id + "\"[^>]*>");
  if (!std::regex_search(page, m, element)) return "";
  std::smatch a;
  const std::string tag = m[0];
  if (!std::regex_search(tag, a, std::regex("data-" + name + "=\"([^\"]*)\""))) return "";
  return a[1];
}

TEST(LiveView, ABrowserSeesTheBestPictureChangeAndTheRunsNumbers) {
  if (!browser()) GTEST_SKIP() << "no chromium to open the page with";
  ScratchDir dir("live_view");
  std::filesystem::copy_file(std::string(EVOPIC_SOURCE_DIR) + "/examples/rose.bmp",
                             dir.file("target.bmp"));
  Parameter p = evopic::testsupport::evolvingRunParameters(20, 1e9);
  p.setTargetPointSeeds(20);
  // Only the insertions of target-coloured points: nearly every child adds a
  // cell in its target's colour and is a new best, so the page has a newer
  // picture to show within seconds even on a loaded machine (with every
  // operator the run can go twenty seconds without one).
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 0);
  p.setOperationWeight(17, 0.5);
  p.setOperationWeight(18, 0.5);
  evopic::testsupport::writeParameterFile(dir, "run.par", p);

  const pid_t run = evopic::testsupport::startIn(
      dir, EVOPIC_BINARY, {"run.par", "--serve", "0", "--max-seconds", "600"});
  // Whatever fails below, the run does not outlive the test.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      evopic::testsupport::waitFor(pid);
    }
  } reaper{run};
  std::smatch m;
  const std::regex announced("shown live at (http://127\\.0\\.0\\.1:([0-9]+)/)");
  std::string err;
  ASSERT_TRUE(evopic::testsupport::waitForAnnouncement(dir, announced, &err, &m)) << err;
  const std::string url = m[1];
  const int port = std::stoi(m[2]);

  const std::string first = openPage(dir, url);
  // A new best comes when the run finds one: the page is opened again until
  // it shows a newer picture, for up to 20 seconds.
  const std::string v1 = attribute(first, "best-0", "version");
  std::string second;
  for (int tries = 0; tries < 20; ++tries) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    second = openPage(dir, url);
    const std::string v = attribute(second, "best-0", "version");
    if (!v1.empty() && !v.empty() && std::stoi(v) > std::stoi(v1)) break;
  }
  std::string state;
  if (auto res = httplib::Client("127.0.0.1", port).Get("/state")) state = res->body;
  openPage(dir, url, (std::filesystem::current_path() / "live-view.png").string());
  kill(run, SIGINT);
  reaper.pid = 0;
  EXPECT_EQ(evopic::testsupport::waitFor(run), 130) << dir.read(".stderr");

  const std::string v2 = attribute(second, "best-0", "version");
  ASSERT_FALSE(v1.empty()) << "the best picture is not on the page:\n" << first;
  ASSERT_FALSE(v2.empty()) << second;
  EXPECT_GT(std::stoi(v2), std::stoi(v1)) << "the best picture did not change";
  EXPECT_EQ(attribute(second, "status", "running"), "true");

  // The RMSE the page shows is one the run published: a point of its plot.
  const std::string shown = attribute(second, "rmse", "value");
  ASSERT_FALSE(shown.empty()) << second;
  const double rmse = std::stod(shown);
  EXPECT_GT(rmse, 0);
  EXPECT_LT(rmse, 255);
  bool plotted = false;
  const std::regex sample("\\[[^\\[\\],]+,([^\\[\\],]+),[0-9]+\\]");
  for (std::sregex_iterator it(state.begin(), state.end(), sample), end; it != end; ++it) {
    plotted = plotted || std::fabs(std::stod((*it)[1]) - rmse) <= 1e-5 * rmse;
  }
  EXPECT_TRUE(plotted) << "RMSE " << shown << " is not among the run's samples:\n" << state;
  const std::string individuals = attribute(second, "individuals", "value");
  ASSERT_FALSE(individuals.empty());
  EXPECT_GT(std::stoul(individuals), 0u);
}

TEST(LiveView, ThePageNamesTheRunByItsPictureAndItsFolder) {
  // Every run from a picture runs on run.par: the page names what tells the
  // runs apart instead, the picture and the folder.
  ScratchDir dir("live_title");
  evopic::testsupport::writeGradedTarget(dir.file("photo.bmp"));
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  Parameter p = evopic::testsupport::evolvingRunParameters(20, 1e9);
  for (unsigned k = 0; k < Parameter::kOperations; ++k) p.setOperationWeight(k, 0);
  p.setOperationWeight(18, 1);  // a run that goes on until it is stopped
  evopic::testsupport::writeParameterFile(dir, "run.par", p);
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  struct Case {
    std::vector<std::string> args;
    std::string title;
  };
  const Case cases[] = {
      {{"--target", "photo.bmp", "--out", "run one"}, "photo.bmp in " + folder + "/run one"},
      {{"run.par"}, "target.bmp in " + folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    for (const char* more : {"--serve", "0", "--max-seconds", "600"}) args.push_back(more);
    std::filesystem::remove(dir.file(".stderr"));  // the run before's announcement
    const pid_t run = evopic::testsupport::startIn(dir, EVOPIC_BINARY, args);
    std::smatch m;
    std::string err;
    const bool served = evopic::testsupport::waitForAnnouncement(
        dir, std::regex("shown live at http://127\\.0\\.0\\.1:([0-9]+)/"), &err, &m);
    std::string state;
    if (served) {
      if (auto res = httplib::Client("127.0.0.1", std::stoi(m[1])).Get("/state")) {
        state = res->body;
      }
    }
    kill(run, SIGINT);
    evopic::testsupport::waitFor(run);
    ASSERT_TRUE(served) << err;
    EXPECT_NE(state.find("\"title\":\"" + c.title + "\""), std::string::npos)
        << state << "\n"
        << dir.read(".stderr");
  }
}

#endif

TEST(LiveView, ABadAddressIsAUsageErrorAndATakenPortRefusesTheRun) {
  ScratchDir dir("live_refused");
  evopic::testsupport::writeGradedTarget(dir.file("target.bmp"));
  evopic::testsupport::writeParameterFile(dir, "run.par",
                                          evopic::testsupport::evolvingRunParameters(10, 50));
  const evopic::testsupport::CommandResult bad =
      evopic::testsupport::runIn(dir, EVOPIC_BINARY, "run.par --serve 70000");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--serve"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "");
#ifdef EVOPIC_HAVE_LIVE_SERVER
  httplib::Server holder;
  const int port = holder.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  const evopic::testsupport::CommandResult taken =
      evopic::testsupport::runIn(dir, EVOPIC_BINARY, "run.par --serve " + std::to_string(port));
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err.find("cannot serve the live view on 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << taken.err;
  EXPECT_EQ(taken.out.find("start time"), std::string::npos)
      << "a run refused before it starts writes no run log:\n"
      << taken.out;
  EXPECT_FALSE(dir.exists("best.bmp"));
#endif
}

}  // namespace

// The program's resident memory over many scans in a row through its window,
// as a user makes them: the built program on a virtual X server of its own,
// SANE's test scanner in colour at 75 dpi (through the scanner helper built
// beside the program), File > Scan Image, the save question of the scan
// before answered with its default button (No), Scan (Alt+S) in our scan
// dialog, and the next scan once the dialog has gone and the scan's picture
// has been written and opened.
//
// The program's VmRSS is read after each scan and reported in MiB after
// scans 1, 5, 10, 25 and the last (rss1 ... rss50), with the growth from
// scan 5 to the last (growth5); a scan keeps nothing when the growth stays
// within a few MiB. The argument is the number of scans. Needs Xvfb,
// xwininfo and xdotool (scripts/setup.sh installs them).

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;
typedef std::chrono::steady_clock Clock;

// Bounds of every wait: a step that takes longer has failed.
constexpr auto START_WAIT = 60s;
constexpr auto STEP_WAIT = 30s;
// How long a press of Scan is given to start the scan and end it (a scan of
// the test scanner takes a fraction of this).
constexpr auto RETRY_WAIT = 3s;
// After the dialog has gone the picture is loaded and painted.
constexpr auto SETTLE = 1000ms;

std::string Tool(const std::vector<std::string>& args)
{
    std::string output;
    TestProgram::Run(args, output);
    return output;
}

std::string WindowTree()
{
    return Tool({"xwininfo", "-root", "-tree"});
}

// Reads the window tree until a line matches (or, gone, until none does);
// the match, or nothing after the wait.
std::optional<std::smatch> WaitForWindow(const std::regex& line, std::chrono::seconds limit,
                                         bool gone, std::string& tree)
{
    const auto until = Clock::now() + limit;
    while (Clock::now() < until)
    {
        tree = WindowTree();
        std::smatch found;
        const bool matched = std::regex_search(tree, found, line);
        if (matched != gone)
            return found;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

void Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    Tool(argv);
}

// The scan file the program last wrote in its temporary folder under tmp:
// each scan's file is made afresh and renamed over the last one.
struct SScanFile
{
    ino_t m_iInode = 0;
    int64_t m_lModifiedNs = 0;
    bool operator==(const SScanFile&) const = default;
};

SScanFile LastScanFile(const std::string& tmp)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tmp, error))
    {
        struct stat st;
        if (entry.path().filename().string().rfind("KDTmp", 0) == 0 &&
            stat((entry.path() / "untitled.bmp").c_str(), &st) == 0)
            return {st.st_ino, (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec};
    }
    return {};
}

double ResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6) / 1024.0;
    return -1;
}

// The environment the program runs in: this one without any display or
// profile of the user's, then the entries given.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
            name != "XDG_RUNTIME_DIR" && name != "XDG_CONFIG_HOME" && name != "SANE_CONFIG_DIR" &&
            name != "TMPDIR")
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

void BM_ScansThroughTheWindow(benchmark::State& state)
{
    const int scans = (int)state.range(0);
    CTempFolder folder("ScanMemoryBench");
    const std::string root = folder.Path();
    for (const char* sub : {"/run", "/config", "/sane", "/tmp"})
        mkdir((root + sub).c_str(), 0700);
    std::ofstream(root + "/sane/dll.conf") << "test\n";
    std::ofstream(root + "/sane/test.conf") << "number_of_devices 2\nmode Color\ndepth 8\n"
                                               "resolution 75.0\ntest-picture \"Color pattern\"\n"
                                               "br_x 80.0\nbr_y 100.0\n";

    std::optional<TestProgram::CVirtualDisplay> server;
    server.emplace(root + "/xvfb.txt", START_WAIT);
    const std::string display = server->Name();
    if (display.empty())
    {
        state.SkipWithError("Xvfb did not start (scripts/setup.sh installs it)");
        return;
    }
    // The tools (xwininfo, xdotool) talk to that server.
    const char* given = getenv("DISPLAY");
    const std::optional<std::string> userDisplay =
        given ? std::optional<std::string>(given) : std::nullopt;
    setenv("DISPLAY", display.c_str(), 1);

    std::optional<TestProgram::CProgramRun> program;
    program.emplace(std::vector<std::string>{},
                    ProgramEnvironment(
                        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                         "XDG_RUNTIME_DIR=" + root + "/run", "XDG_CONFIG_HOME=" + root + "/config",
                         "SANE_CONFIG_DIR=" + root + "/sane", "TMPDIR=" + root + "/tmp"}),
                    root + "/out.txt");

    std::string error;
    std::map<int, double> rss;
    std::string tree;
    const std::regex frameLine(R"((0x[0-9a-f]+) "(?:[^"]* - )?Plennix": \("plennix" "plennix"\))");
    const std::regex menuLine(R"("plennix": \("plennix" "plennix"\))");
    const std::regex dialogLine(R"((0x[0-9a-f]+) "Scan": \("plennix")");
    std::optional<std::smatch> found = WaitForWindow(frameLine, START_WAIT, false, tree);
    const std::string frame = found ? (*found)[1].str() : std::string();
    if (frame.empty())
        error = "the program's window did not come up";
    // Our scan dialog (1), or another window of the program's named as the
    // frame: the save question (2).
    const std::regex dialogOrQuestion(R"((0x[0-9a-f]+) "Scan": \("plennix"|(0x(?!)" +
                                      frame.substr(std::min<size_t>(2, frame.size())) +
                                      R"(\b)[0-9a-f]+) "Plennix": \("plennix")");
    const auto start = Clock::now();
    for (int scan = 1; scan <= scans && error.empty(); ++scan)
    {
        if (scan == 1)
            std::this_thread::sleep_for(2000ms); // the scanner look-up at start
        Xdotool({"windowfocus", "--sync", frame});
        Xdotool({"key", "alt+f"});
        if (!WaitForWindow(menuLine, STEP_WAIT, false, tree))
        {
            error = "the File menu did not open";
            break;
        }
        Xdotool({"key", "i"});
        found = WaitForWindow(dialogOrQuestion, STEP_WAIT, false, tree);
        if (found && (*found)[2].matched)
        {
            Xdotool({"windowfocus", "--sync", (*found)[2].str()});
            Xdotool({"key", "Return"});
            found = WaitForWindow(dialogLine, STEP_WAIT, false, tree);
        }
        if (!found)
        {
            error = "the scan dialog did not come up in scan " + std::to_string(scan);
            break;
        }
        const std::string dialog = (*found)[1].str();
        // Scan (Alt+S, its mnemonic) is taken once the scanner has opened,
        // and is disabled while the scan runs: it is pressed again until
        // the dialog goes.
        const SScanFile before = LastScanFile(root + "/tmp");
        bool ended = false;
        const auto until = Clock::now() + STEP_WAIT;
        while (!ended && Clock::now() < until)
        {
            std::this_thread::sleep_for(300ms);
            Xdotool({"windowfocus", "--sync", dialog});
            Xdotool({"key", "alt+s"});
            ended = WaitForWindow(dialogLine, RETRY_WAIT, true, tree).has_value();
        }
        if (!ended)
        {
            error = "scan " + std::to_string(scan) + " did not end";
            break;
        }
        const SScanFile after = LastScanFile(root + "/tmp");
        if (after.m_iInode == 0 || after == before)
        {
            error = "scan " + std::to_string(scan) + " brought no picture";
            break;
        }
        std::this_thread::sleep_for(SETTLE);
        if (!program->IsRunning())
        {
            error = "the program ended in scan " + std::to_string(scan);
            break;
        }
        rss[scan] = ResidentMiB(program->Pid());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    program.reset();
    server.reset();
    if (userDisplay)
        setenv("DISPLAY", userDisplay->c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (!error.empty())
    {
        state.SkipWithError((error + "\n" + TestProgram::ReadFile(root + "/out.txt")).c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(seconds);
    for (int at : {1, 5, 10, 25, scans})
        if (rss.count(at))
            state.counters["rss" + std::to_string(at)] = rss[at];
    if (rss.count(5) && rss.count(scans))
        state.counters["growth5"] = rss[scans] - rss[5];
    state.counters["s_per_scan"] = seconds / scans;
    for (const auto& [scan, mib] : rss)
        std::fprintf(stderr, "scan %d: %.1f MiB\n", scan, mib);
}

BENCHMARK(BM_ScansThroughTheWindow)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

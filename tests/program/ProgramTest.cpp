// The built program as separate processes: a second start of a mode hands
// its file to the first and ends (or, while the first has a visit open, is
// told there), the other mode runs a window of its own, a close request ends
// a first start cleanly, and without a display the program says so and
// ends. A profile left damaged, as a FIFO or locked by
// another program neither stops a start nor holds a close. A scanner helper
// that cannot start is named on the program's errors.

#include "app/enhance/PictureFiles.h"
#include "platform/win/RecentFileList.h"
#include "platform/win/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/RunProgram.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using namespace std::chrono_literals;
using TestProgram::CProgramRun;
using TestProgram::CurrentEnvironment;
using TestProgram::CVirtualDisplay;
using TestProgram::ReadFile;
using TestProgram::Spawn;

// Sanitised programs start slowly on a busy machine; these bound a hang.
constexpr auto START_WAIT = 90s;
constexpr auto END_WAIT = 90s;

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The file is there; false once the run that would make it has ended
// without (or after START_WAIT, which only bounds a hang).
bool WaitForFile(const std::string& path, CProgramRun& run)
{
    const auto until = std::chrono::steady_clock::now() + START_WAIT;
    while (!Exists(path) && run.IsRunning() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    return Exists(path);
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir((m_kFolder / "run").c_str(), 0700), 0);
        m_kSockets = m_kFolder / "run/plennix/";
    }

    // The test's environment without any display, then the given entries.
    std::vector<std::string> Environment(const std::vector<std::string>& extra) const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
        {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
                name != "XDG_RUNTIME_DIR" && name != "XDG_CONFIG_HOME" &&
                name != "SANE_CONFIG_DIR" && name != "LSAN_OPTIONS")
                env.push_back(entry);
        }
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }
    // On an X server; the system's own libraries' leaks are not ours.
    std::vector<std::string> XEnvironment(const std::string& display) const
    {
        return Environment(
            {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + m_kFolder / "run",
             "XDG_CONFIG_HOME=" + m_kFolder / "config", "SANE_CONFIG_DIR=" PLENNIX_SANE_CONFIG_DIR,
             "LSAN_OPTIONS=suppressions=" PLENNIX_SYSTEM_LEAKS});
    }
    std::vector<std::string> OffscreenEnvironment() const
    {
        // SANE sees only its virtual test devices.
        return Environment({"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_kFolder / "run",
                            "XDG_CONFIG_HOME=" + m_kFolder / "config",
                            "SANE_CONFIG_DIR=" PLENNIX_SANE_CONFIG_DIR});
    }
    std::string ProfilePath() const { return m_kFolder / "config/Tarvel/Plennix/profile.settings"; }
    // The profile's folder, made as the program makes it.
    void MakeProfileFolder() const
    {
        for (const char* sub : {"config", "config/Tarvel", "config/Tarvel/Plennix"})
            ASSERT_EQ(mkdir((m_kFolder / sub).c_str(), 0700), 0);
    }
    std::string Picture(const std::string& name)
    {
        const std::string path = m_kFolder / name;
        EXPECT_TRUE(WritePicture(path, 160, 120, Gradient()));
        return path;
    }
    // The program on a picture with SANE's stalling back end alone, once its
    // window is up and the scanner look-up it starts is under way.
    void StartWithAStalledLookUp(std::optional<CProgramRun>& run);

    CTempFolder m_kFolder;
    std::string m_kSockets;
};
} // namespace

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndEnds)
{
    CProgramRun run({}, Environment({}), m_kFolder / "out.txt");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitForEnd(END_WAIT));
    EXPECT_NE(run.ExitCode(), 0);
    EXPECT_LT(run.ExitCode(), 128) << "ended by itself, not by a signal";
    EXPECT_NE(run.Output().find("no display"), std::string::npos) << run.Output();
}

TEST_F(ProgramTest, ASecondStartHandsItsFileToTheFirstAndTheOtherModeRunsApart)
{
    const std::string first = Picture("first.bmp");
    const std::string second = Picture("second.bmp");
    const std::string board = Picture("board.bmp");
    CProgramRun book({first}, OffscreenEnvironment(), m_kFolder / "book.txt");
    ASSERT_TRUE(book.Started());
    ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", book)) << book.Output();

    // The same mode again: the file goes to the first, this start ends.
    CProgramRun again({second}, OffscreenEnvironment(), m_kFolder / "again.txt");
    ASSERT_TRUE(again.WaitForEnd(END_WAIT)) << again.Output();
    EXPECT_EQ(again.ExitCode(), 0) << again.Output();
    EXPECT_FALSE(Exists(m_kSockets + "QRandZV_Zv.sock"));

    // The other mode is a first start of its own, beside the book window.
    CProgramRun whiteboard({"/zv", board}, OffscreenEnvironment(), m_kFolder / "board.txt");
    ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Zv.sock", whiteboard)) << whiteboard.Output();
    EXPECT_TRUE(whiteboard.IsRunning());
    EXPECT_TRUE(book.IsRunning());

    // Closed as a desktop closes it, the book window writes what it opened:
    // the handed-over file last.
    book.Terminate();
    ASSERT_TRUE(book.WaitForEnd(END_WAIT));
    EXPECT_EQ(book.ExitCode(), 0) << book.Output();
    EXPECT_FALSE(Exists(m_kSockets + "QRandZV_Qr.sock"));
    CSettingsStore profile(m_kFolder / "config/Tarvel/Plennix/profile.settings", true);
    CRecentFileList recent;
    recent.ReadList(profile);
    ASSERT_EQ(recent.GetCount(), 2);
    EXPECT_EQ(recent[0], second);
    EXPECT_EQ(recent[1], first);
    std::vector<BYTE> placement;
    EXPECT_TRUE(profile.GetBinary("MainFrame", "WP", placement));
    EXPECT_EQ(placement.size(), 44u);

    EXPECT_TRUE(whiteboard.IsRunning());
    whiteboard.Terminate();
    ASSERT_TRUE(whiteboard.WaitForEnd(END_WAIT));
    EXPECT_EQ(whiteboard.ExitCode(), 0) << whiteboard.Output();

    // The whiteboard ends last: its file goes on top of the book's files,
    // which stay.
    recent.ReadList(profile);
    ASSERT_EQ(recent.GetCount(), 3);
    EXPECT_EQ(recent[0], board);
    EXPECT_EQ(recent[1], second);
    EXPECT_EQ(recent[2], first);
}

namespace
{
// Runs a tool to its end and gives back what it printed; no shell between.
std::string RunTool(const std::vector<std::string>& args, const std::string& outputPath)
{
    const pid_t pid = Spawn(args, CurrentEnvironment(), outputPath);
    if (pid <= 0)
        return {};
    waitpid(pid, nullptr, 0);
    return ReadFile(outputPath);
}

// Reads the X server's window tree until a line matches, the run ends or
// START_WAIT passes; answers the last tree read.
std::string WaitForWindow(CProgramRun& run, const std::string& display, const std::regex& line,
                          const std::string& scratch)
{
    std::string tree;
    const auto until = std::chrono::steady_clock::now() + START_WAIT;
    while (std::chrono::steady_clock::now() < until && run.IsRunning())
    {
        tree = RunTool({"xwininfo", "-display", display, "-root", "-tree"}, scratch);
        if (std::regex_search(tree, line))
            break;
        std::this_thread::sleep_for(200ms);
    }
    return tree;
}

} // namespace

// As a user starts it: on an X server, with a photo, the window shows the
// photo's name in its title and ends cleanly when the desktop closes it.
TEST_F(ProgramTest, OnAnXServerTheWindowShowsThePhotoAndClosesCleanly)
{
    CVirtualDisplay display(m_kFolder / "xvfb.txt");
    ASSERT_FALSE(display.Name().empty())
        << "Xvfb (Debian's xvfb, installed by scripts/setup.sh) did not start: "
        << ReadFile(m_kFolder / "xvfb.txt");
    const std::string photo = Picture("shelf.bmp");
    CProgramRun run({photo}, XEnvironment(display.Name()), m_kFolder / "out.txt");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", run)) << run.Output();

    // The window comes up with the photo's name in its title.
    const std::string tree =
        WaitForWindow(run, display.Name(), std::regex("shelf\\.bmp - "), m_kFolder / "tree.txt");
    EXPECT_NE(tree.find("shelf.bmp - "), std::string::npos) << tree << run.Output();

    run.Terminate();
    ASSERT_TRUE(run.WaitForEnd(END_WAIT));
    EXPECT_EQ(run.ExitCode(), 0) << run.Output();
}

namespace
{
// A 44-byte window placement record (eleven 32-bit values, low byte first)
// with the normal rectangle given.
std::vector<BYTE> PlacementBytes(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t values[] = {44, 0, 1, -1, -1, -1, -1, left, top, right, bottom};
    std::vector<BYTE> bytes;
    for (int32_t value : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back((BYTE)((uint32_t)value >> (8 * i)));
    return bytes;
}

int32_t ValueAt(const std::vector<BYTE>& bytes, size_t index)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= (uint32_t)bytes[index * 4 + i] << (8 * i);
    return (int32_t)value;
}
} // namespace

// A placement damaged to the ends of the 16-bit range once made the window
// 65534 pixels square and its paint buffer 12.9 GB, at every start. On an X
// server of 1280 x 1024 the window comes up within the screen, and closes
// storing a place that fits.
TEST_F(ProgramTest, ADamagedPlacementComesUpWithinTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(MakeProfileFolder());
    {
        CSettingsStore profile(ProfilePath(), false);
        const std::vector<BYTE> damaged = PlacementBytes(-32767, -32767, 32767, 32767);
        ASSERT_EQ(profile.WriteBinary("MainFrame", "WP", damaged.data(), damaged.size()), 0);
    }
    CVirtualDisplay display(m_kFolder / "xvfb.txt");
    ASSERT_FALSE(display.Name().empty())
        << "Xvfb did not start: " << ReadFile(m_kFolder / "xvfb.txt");
    const std::string photo = Picture("shelf.bmp");
    CProgramRun run({photo}, XEnvironment(display.Name()), m_kFolder / "out.txt");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", run)) << run.Output();

    // The window's line in the tree: its title, then WxH+X+Y.
    const std::regex windowLine("\"shelf\\.bmp - [^\\n]*\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)");
    const std::string tree = WaitForWindow(run, display.Name(), windowLine, m_kFolder / "tree.txt");
    std::smatch found;
    std::regex_search(tree, found, windowLine);
    ASSERT_FALSE(found.empty()) << tree << run.Output();
    EXPECT_LE(std::stoi(found[1]), 1280) << found[0];
    EXPECT_LE(std::stoi(found[2]), 1024) << found[0];
    EXPECT_TRUE(run.IsRunning()) << run.Output();

    run.Terminate();
    ASSERT_TRUE(run.WaitForEnd(END_WAIT));
    EXPECT_EQ(run.ExitCode(), 0) << run.Output();
    CSettingsStore profile(ProfilePath(), true);
    std::vector<BYTE> stored;
    ASSERT_TRUE(profile.GetBinary("MainFrame", "WP", stored));
    ASSERT_EQ(stored.size(), 44u);
    EXPECT_LE(ValueAt(stored, 9) - ValueAt(stored, 7), 1280);
    EXPECT_LE(ValueAt(stored, 10) - ValueAt(stored, 8), 1024);
}

// A FIFO where the profile should be once held the start before any window
// (the profile was opened to be read, and a FIFO's open waits for a writer).
// The start goes on to its window, and the FIFO is left as it is.
TEST_F(ProgramTest, AFifoInThePlaceOfTheProfileDoesNotHoldTheStart)
{
    ASSERT_NO_FATAL_FAILURE(MakeProfileFolder());
    ASSERT_EQ(mkfifo(ProfilePath().c_str(), 0600), 0);
    CProgramRun run({Picture("page.bmp")}, OffscreenEnvironment(), m_kFolder / "out.txt");
    ASSERT_TRUE(run.Started());
    EXPECT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", run)) << run.Output();
    EXPECT_TRUE(run.IsRunning()) << run.Output();
    // (The window now shows the notice that settings cannot be saved, which
    // nobody can answer here; the run is ended when it goes.)
    struct stat st;
    ASSERT_EQ(lstat(ProfilePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Another program holding the profile's lock once held the window's close
// for ever. The close waits a bounded time, ends, and the profile is as the
// other program left it. Closed for a signal, the program says on its
// error output, not in a box nobody would answer, that the settings of this
// run were not saved.
TEST_F(ProgramTest, AProfileLockHeldByAnotherProgramDoesNotHoldTheClose)
{
    ASSERT_NO_FATAL_FAILURE(MakeProfileFolder());
    {
        CSettingsStore profile(ProfilePath(), false);
        ASSERT_EQ(profile.WriteString("Recent File List", "File1", "/p/kept.jpg"), 0);
        ASSERT_EQ(profile.WriteString("Scanner", "Source", "test:0"), 0);
    }
    const std::string before = ReadFile(ProfilePath());
    const int held = open((ProfilePath() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    CProgramRun run({Picture("page.bmp")}, OffscreenEnvironment(), m_kFolder / "out.txt");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", run)) << run.Output();
    run.Terminate();
    const bool ended = run.WaitForEnd(END_WAIT);
    close(held);
    ASSERT_TRUE(ended) << "the close waited for the lock: " << run.Output();
    EXPECT_EQ(run.ExitCode(), 0) << run.Output();
    EXPECT_EQ(ReadFile(ProfilePath()), before);
    const std::string told = "settings could not be saved: " + ProfilePath() + ".lock: held by";
    const std::string output = run.Output();
    const size_t first = output.find(told);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(told, first + 1), std::string::npos) << "told once: " << output;
}

// A running window with a dialog up cannot take a file: the second start is
// answered busy and says so, instead of ending as if the file had been
// delivered.
TEST_F(ProgramTest, ASecondStartWhileADialogIsUpIsToldTheWindowIsBusy)
{
    // A folder on the command line brings File Open up at once.
    CProgramRun book({m_kFolder.Path()}, OffscreenEnvironment(), m_kFolder / "book.txt");
    ASSERT_TRUE(book.Started());
    ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", book)) << book.Output();

    const std::string photo = Picture("photo.bmp");
    CProgramRun again({photo}, OffscreenEnvironment(), m_kFolder / "again.txt");
    const auto until = std::chrono::steady_clock::now() + END_WAIT;
    while (std::chrono::steady_clock::now() < until &&
           again.Output().find("busy") == std::string::npos && again.IsRunning())
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(again.Output().find("busy"), std::string::npos) << again.Output();
    EXPECT_NE(again.Output().find(photo), std::string::npos) << again.Output();
    // Its message box is up, or it has ended without claiming success.
    if (!again.IsRunning())
    {
        EXPECT_NE(again.ExitCode(), 0);
    }
    EXPECT_TRUE(book.IsRunning());
}

// The fields of /proc/<pid>/stat after the name: state, parent ...; empty
// when the process is not there.
std::vector<std::string> ProcessStat(pid_t pid)
{
    const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = text.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(text.substr(close + 1));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// The scanner helper a program started: its child of that name.
pid_t ScannerHelperOf(pid_t program)
{
    pid_t found = -1;
    DIR* dir = opendir("/proc");
    while (dir && found < 0)
    {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const pid_t pid = (pid_t)atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::vector<std::string> fields = ProcessStat(pid);
        if (fields.size() > 1 && fields[1] == std::to_string(program) &&
            stat.find("(plennix-scanner)") != std::string::npos)
            found = pid;
    }
    if (dir)
        closedir(dir);
    return found;
}

// Gone, or dead and waiting to be collected by whoever took it over.
bool IsDead(pid_t pid)
{
    const std::vector<std::string> fields = ProcessStat(pid);
    return fields.empty() || fields[0] == "Z" || fields[0] == "X";
}

// The program's environment with SANE configured to load only the stalling
// back end, whose look-up does not end and makes the mark file when it
// starts.
std::vector<std::string> StallEnvironment(const std::vector<std::string>& base,
                                          const std::string& folder, const std::string& mark)
{
    const std::string config = folder + "/sane";
    mkdir(config.c_str(), 0700);
    std::ofstream(config + "/dll.conf") << "plennixstall\n";
    std::vector<std::string> env;
    for (const std::string& entry : base)
        if (entry.compare(0, 16, "LD_LIBRARY_PATH=") != 0 &&
            entry.compare(0, 16, "SANE_CONFIG_DIR=") != 0)
            env.push_back(entry);
    env.push_back("SANE_CONFIG_DIR=" + config);
    env.push_back("PLENNIX_SANE_STALL_MARK=" + mark);
    env.push_back("LD_LIBRARY_PATH=" PLENNIX_SANE_STALL_DIR);
    return env;
}

void ProgramTest::StartWithAStalledLookUp(std::optional<CProgramRun>& run)
{
    const std::string mark = m_kFolder / "lookup-started";
    run.emplace(std::vector<std::string>{Picture("page.bmp")},
                StallEnvironment(OffscreenEnvironment(), m_kFolder.Path(), mark),
                m_kFolder / "out.txt");
    ASSERT_TRUE(run->Started());
    ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", *run)) << run->Output();
    ASSERT_TRUE(WaitForFile(mark, *run)) << "the stalling back end was not asked";
}

// A scanner look-up that does not end (as a back end probing an unanswering
// network can take seconds) does not keep the program alive once its window
// has closed.
TEST_F(ProgramTest, AScannerLookUpUnderWayDoesNotHoldTheClosedProgram)
{
    std::optional<CProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithAStalledLookUp(run));
    run->Terminate();
    ASSERT_TRUE(run->WaitForEnd(END_WAIT)) << "held by the look-up";
    EXPECT_EQ(run->ExitCode(), 0) << run->Output();
}

// SANE's back ends run in the program's scanner helper, never in the program
// itself; a program killed outright takes its helper with it, even one stuck
// in a back end.
TEST_F(ProgramTest, SaneRunsInTheScannerHelperWhichEndsWithTheProgram)
{
    std::optional<CProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithAStalledLookUp(run));
    const pid_t helper = ScannerHelperOf(run->Pid());
    ASSERT_GT(helper, 0) << "no scanner helper beside the program";
    EXPECT_EQ(std::string::npos,
              ReadFile("/proc/" + std::to_string(run->Pid()) + "/maps").find("libsane"));
    EXPECT_NE(std::string::npos,
              ReadFile("/proc/" + std::to_string(helper) + "/maps").find("libsane-plennixstall"));

    run->Kill();
    ASSERT_TRUE(run->WaitForEnd(END_WAIT));
    const auto until = std::chrono::steady_clock::now() + END_WAIT;
    while (!IsDead(helper) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(IsDead(helper)) << "the helper outlived the program";
}

// On an X server the window carries its icon, in the sizes a desktop
// picks from.
TEST_F(ProgramTest, OnAnXServerTheWindowHasItsIconInThreeSizes)
{
    CVirtualDisplay display(m_kFolder / "xvfb.txt");
    ASSERT_FALSE(display.Name().empty()) << ReadFile(m_kFolder / "xvfb.txt");
    const std::string photo = Picture("desk.bmp");
    CProgramRun run({photo}, XEnvironment(display.Name()), m_kFolder / "out.txt");
    ASSERT_TRUE(run.Started());

    // The window's id from the tree, by the photo's name in its title.
    const std::regex windowLine("(0x[0-9a-f]+) \"desk\\.bmp - ");
    const std::string tree = WaitForWindow(run, display.Name(), windowLine, m_kFolder / "tree.txt");
    std::smatch found;
    std::regex_search(tree, found, windowLine);
    ASSERT_FALSE(found.empty()) << tree << run.Output();
    const std::string window = found[1];
    const std::string icon =
        RunTool({"xprop", "-display", display.Name(), "-id", window, "_NET_WM_ICON"},
                m_kFolder / "icon.txt");
    for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)"})
        EXPECT_NE(icon.find(size), std::string::npos) << size << "\n" << icon;

    run.Terminate();
    ASSERT_TRUE(run.WaitForEnd(END_WAIT));
    EXPECT_EQ(run.ExitCode(), 0) << run.Output();
}

namespace
{
// The program of that name on PATH; empty when there is none.
std::string FindOnPath(const std::string& name)
{
    const char* path = getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
    {
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Types and focuses on the display as a user would (xdotool's input goes
// through the X server's test extension); runs to its end.
void Xdotool(const std::string& display, const std::vector<std::string>& args,
             const std::string& outputPath)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = CurrentEnvironment();
    env.push_back("DISPLAY=" + display);
    const pid_t pid = Spawn(argv, env, outputPath);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

size_t CountMatches(const std::string& text, const std::regex& line)
{
    return (size_t)std::distance(std::sregex_iterator(text.begin(), text.end(), line),
                                 std::sregex_iterator());
}

// Reads the window tree until no line matches, the run ends or START_WAIT
// passes; answers whether none is left.
bool WaitUntilGone(CProgramRun& run, const std::string& display, const std::regex& line,
                   const std::string& scratch)
{
    const auto until = std::chrono::steady_clock::now() + START_WAIT;
    while (std::chrono::steady_clock::now() < until && run.IsRunning())
    {
        const std::string tree =
            RunTool({"xwininfo", "-display", display, "-root", "-tree"}, scratch);
        if (!std::regex_search(tree, line))
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

// The process that made an X window, from the property its toolkit sets.
pid_t WindowPid(const std::string& display, const std::string& window, const std::string& scratch)
{
    const std::string answer =
        RunTool({"xprop", "-display", display, "-id", window, "_NET_WM_PID"}, scratch);
    std::smatch found;
    if (!std::regex_search(answer, found, std::regex("= (\\d+)")))
        return -1;
    return (pid_t)std::stol(found[1]);
}
} // namespace

// While a visit is open, a second start with a file is told in the running
// window: the notice comes up there and nothing is opened. The second start
// ends by itself with no box of its own (its errors say why; its exit code
// says the file was not taken), and a start while the notice shows adds no
// second notice.
TEST_F(ProgramTest, ASecondStartDuringAVisitIsToldInTheRunningWindowAndEnds)
{
    ASSERT_FALSE(FindOnPath("xdotool").empty())
        << "xdotool (Debian's xdotool, installed by scripts/setup.sh) is missing";
    CVirtualDisplay display(m_kFolder / "xvfb.txt");
    ASSERT_FALSE(display.Name().empty()) << ReadFile(m_kFolder / "xvfb.txt");
    const std::vector<std::string> env = XEnvironment(display.Name());
    const std::string page = Picture("page.bmp");
    CProgramRun book({page}, env, m_kFolder / "book.txt");
    ASSERT_TRUE(book.Started());
    const std::string scratch = m_kFolder / "tree.txt";
    const std::regex mainLine("(0x[0-9a-f]+) \"page\\.bmp - ");
    std::string tree = WaitForWindow(book, display.Name(), mainLine, scratch);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(tree, found, mainLine)) << tree << book.Output();
    const std::string window = found[1];
    ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", book)) << book.Output();

    // The visit opens from the Edit menu's last item. Keys are handled in
    // order: once the File menu has come up after it, the visit is open.
    const std::regex menuLine("\"plennix\": \\(\"plennix\" \"plennix\"\\)");
    const std::string typed = m_kFolder / "xdotool.txt";
    Xdotool(display.Name(), {"windowfocus", "--sync", window}, typed);
    Xdotool(display.Name(), {"key", "alt+e"}, typed);
    tree = WaitForWindow(book, display.Name(), menuLine, scratch);
    ASSERT_TRUE(std::regex_search(tree, menuLine)) << tree << ReadFile(typed);
    Xdotool(display.Name(), {"key", "Up", "Return"}, typed);
    ASSERT_TRUE(WaitUntilGone(book, display.Name(), menuLine, scratch));
    Xdotool(display.Name(), {"key", "alt+f"}, typed);
    tree = WaitForWindow(book, display.Name(), menuLine, scratch);
    ASSERT_TRUE(std::regex_search(tree, menuLine)) << tree;
    Xdotool(display.Name(), {"key", "Escape"}, typed);
    ASSERT_TRUE(WaitUntilGone(book, display.Name(), menuLine, scratch));

    const std::string other = Picture("other.bmp");
    CProgramRun second({other}, env, m_kFolder / "second.txt");
    ASSERT_TRUE(second.WaitForEnd(END_WAIT)) << "the second start did not end: " << second.Output();
    EXPECT_EQ(second.ExitCode(), 1) << second.Output();
    EXPECT_NE(second.Output().find("enhancement open and did not take " + other), std::string::npos)
        << second.Output();

    // The running window's notice, with the program's name for its caption.
    const std::regex noticeLine("(0x[0-9a-f]+) \"Plennix\": \\(\"plennix\" \"plennix\"\\)");
    tree = WaitForWindow(book, display.Name(), noticeLine, scratch);
    ASSERT_TRUE(std::regex_search(tree, found, noticeLine)) << tree << book.Output();
    const std::string notice = found[1];
    EXPECT_EQ(WindowPid(display.Name(), notice, m_kFolder / "pid.txt"), book.Pid());
    const std::string shots = getenv("PLENNIX_SHOTS_DIR") ? getenv("PLENNIX_SHOTS_DIR") : "";
    if (!shots.empty())
        RunTool({"import", "-display", display.Name(), "-window", "root",
                 shots + "/program_second_start_during_visit.png"},
                m_kFolder / "import.txt");
    EXPECT_NE(tree.find("\"page.bmp - "), std::string::npos) << tree;
    EXPECT_EQ(tree.find("other.bmp"), std::string::npos) << tree;

    // Another start while the notice shows: the same answer, no second one.
    CProgramRun third({other}, env, m_kFolder / "third.txt");
    ASSERT_TRUE(third.WaitForEnd(END_WAIT)) << "the third start did not end: " << third.Output();
    EXPECT_EQ(third.ExitCode(), 1) << third.Output();
    EXPECT_NE(third.Output().find("enhancement open"), std::string::npos) << third.Output();
    tree = RunTool({"xwininfo", "-display", display.Name(), "-root", "-tree"}, scratch);
    EXPECT_EQ(CountMatches(tree, noticeLine), 1u) << tree;

    // OK closes the notice; the window then closes as the desktop closes it,
    // having opened only its own file.
    Xdotool(display.Name(), {"windowfocus", "--sync", notice}, typed);
    Xdotool(display.Name(), {"key", "Return"}, typed);
    ASSERT_TRUE(WaitUntilGone(book, display.Name(), noticeLine, scratch)) << book.Output();
    book.Terminate();
    ASSERT_TRUE(book.WaitForEnd(END_WAIT)) << book.Output();
    EXPECT_EQ(book.ExitCode(), 0) << book.Output();
    CSettingsStore profile(ProfilePath(), true);
    CRecentFileList recent;
    recent.ReadList(profile);
    ASSERT_EQ(recent.GetCount(), 1);
    EXPECT_EQ(recent[0], page);
}

namespace
{
// The program's folder again at folder, without its scanner helper: the
// program itself linked (or copied) there, so that it finds its folder
// there; everything else a link to the built one. Answers the program.
std::string ProgramFolderWithoutHelper(const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path built = fs::path(PLENNIX_PROGRAM_PATH).parent_path();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(built, error))
    {
        const fs::path name = entry.path().filename();
        const fs::path target = fs::path(folder) / name;
        if (name == "plennix-scanner")
            continue;
        if (entry.path() == fs::path(PLENNIX_PROGRAM_PATH))
        {
            fs::create_hard_link(entry.path(), target, error);
            if (error)
                fs::copy_file(entry.path(), target, error);
        }
        else
            fs::create_symlink(entry.path(), target, error);
        if (error)
            return {};
    }
    return (fs::path(folder) / fs::path(PLENNIX_PROGRAM_PATH).filename()).string();
}
} // namespace

// A scanner helper that cannot start (missing, not executable, or ending at
// once) is an installation's fault, not a scanner's: the program's errors
// name it and why, in one line, once, and say nothing else of it.
TEST_F(ProgramTest, AScannerHelperThatCannotStartIsNamedOnTheErrors)
{
    const struct
    {
        const char* what;
        const char* script; // null: no helper at all
        mode_t mode;
        const char* reason;
    } rows[] = {
        {"missing", nullptr, 0, ": No such file or directory"},
        {"not executable", "#!/bin/sh\nexit 0\n", 0644, ": Permission denied"},
        {"ends at once", "#!/bin/sh\nexit 3\n", 0755, " exited with status 3"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CTempFolder folder;
        const std::string program = ProgramFolderWithoutHelper(folder.Path());
        ASSERT_FALSE(program.empty());
        const std::string helper = folder / "plennix-scanner";
        if (row.script)
        {
            std::ofstream(helper) << row.script;
            ASSERT_EQ(chmod(helper.c_str(), row.mode), 0);
        }
        CProgramRun run({Picture("page.bmp")}, OffscreenEnvironment(), m_kFolder / "out.txt",
                        program);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(WaitForFile(m_kSockets + "QRandZV_Qr.sock", run)) << run.Output();
        // The look-up the window starts finds the helper cannot start.
        const std::string line =
            "plennix: the scanner support could not be started: " + helper + row.reason + "\n";
        const auto until = std::chrono::steady_clock::now() + START_WAIT;
        while (run.Output().find(line) == std::string::npos &&
               std::chrono::steady_clock::now() < until && run.IsRunning())
            std::this_thread::sleep_for(50ms);
        run.Terminate();
        ASSERT_TRUE(run.WaitForEnd(END_WAIT));
        EXPECT_EQ(run.ExitCode(), 0) << run.Output();
        const std::string output = run.Output();
        const size_t first = output.find(line);
        EXPECT_NE(first, std::string::npos) << output;
        EXPECT_EQ(output.find(line, first + 1), std::string::npos) << "told once: " << output;
        std::istringstream lines(output);
        for (std::string each; std::getline(lines, each);)
        {
            if (each.find("scanner") != std::string::npos)
            {
                EXPECT_EQ(each + "\n", line) << output;
            }
        }
    }
}

// The desktop folder of a scan's Save As, found as desktop sessions find it.

#include "app/shell/DesktopFolder.h"

#include "support/EnvOverride.h"
#include "support/FifoWatch.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(DesktopFolder, UserDirsLines)
{
    const struct
    {
        const char* text;
        const char* desktop;
    } rows[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/u/Schreibtisch"},
        {"# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
         "XDG_DESKTOP_DIR=\"/srv/desk\"\n",
         "/srv/desk"},
        {"  XDG_DESKTOP_DIR = \"$HOME/My \\\"Desk\\\"\"", "/home/u/My \"Desk\""},
        {"XDG_DESKTOP_DIR=\"$HOME/\"", "/home/u/"},
        {"XDG_DESKTOP_DIR=\"$HOME\"", "/home/u"},
        {"XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n", "/home/u/b"},
        // Not the file's forms: relative, unquoted, unclosed, another name.
        {"XDG_DESKTOP_DIR=\"Desktop\"", ""},
        {"XDG_DESKTOP_DIR=$HOME/Desktop", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop", ""},
        {"XDG_DESKTOP_DIRS=\"$HOME/x\"", ""},
        {"XDG_DESKTOP_DIR=\"$HOMEWORK\"", ""},
        {"#XDG_DESKTOP_DIR=\"$HOME/x\"", ""},
        {"", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.desktop, ParseUserDirsDesktop(row.text, "/home/u"));
    }
    // Without a home folder a "$HOME" path names nothing.
    EXPECT_EQ("", ParseUserDirsDesktop("XDG_DESKTOP_DIR=\"$HOME/Desk\"", ""));
}

namespace
{
// A home folder of the test's own with the usual configuration folder.
class DesktopFolderSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_kHome.Path().empty());
        std::filesystem::create_directories(m_kHome / ".config");
    }
    void WriteUserDirs(const std::string& text)
    {
        std::ofstream(m_kHome / ".config/user-dirs.dirs") << text;
    }
    void MakeFolder(const std::string& name)
    {
        std::filesystem::create_directories(m_kHome / name);
    }
    std::string Found()
    {
        std::string folder;
        EXPECT_TRUE(FindDesktopFolder(folder));
        return folder;
    }

    CTempFolder m_kHome;
    CEnvOverride m_kHomeVariable{"HOME", m_kHome.Path().c_str()};
    CEnvOverride m_kConfig{"XDG_CONFIG_HOME", nullptr};
    CEnvOverride m_kExported{"XDG_DESKTOP_DIR", nullptr};
};
} // namespace

TEST_F(DesktopFolderSearch, TheUserDirsFileNamesTheDesktop)
{
    MakeFolder("Desktop");
    MakeFolder("Bureau");
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(m_kHome / "Bureau", Found());

    // An exported value still comes first.
    MakeFolder("Exported");
    {
        CEnvOverride exported("XDG_DESKTOP_DIR", (m_kHome / "Exported").c_str());
        EXPECT_EQ(m_kHome / "Exported", Found());
    }
    // But not a relative one: it would name a folder of wherever the
    // program was started.
    {
        const std::filesystem::path started = std::filesystem::current_path();
        std::filesystem::current_path(m_kHome.Path());
        CEnvOverride exported("XDG_DESKTOP_DIR", "Exported");
        const std::string found = Found();
        std::filesystem::current_path(started);
        EXPECT_EQ(m_kHome / "Bureau", found);
    }

    // $XDG_CONFIG_HOME is where the file is looked for when it is set.
    MakeFolder("other-config");
    MakeFolder("Escritorio");
    std::ofstream(m_kHome / "other-config/user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"" << (m_kHome / "Escritorio") << "\"\n";
    CEnvOverride config("XDG_CONFIG_HOME", (m_kHome / "other-config").c_str());
    EXPECT_EQ(m_kHome / "Escritorio", Found());
}

TEST_F(DesktopFolderSearch, WhatTheFileCannotGiveFallsBackToDesktopThenHome)
{
    // A folder the file names that does not exist, and no file at all.
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/Gone\"\n");
    EXPECT_EQ(m_kHome.Path(), Found());
    MakeFolder("Desktop");
    EXPECT_EQ(m_kHome / "Desktop", Found());
    std::filesystem::remove(m_kHome / ".config/user-dirs.dirs");
    EXPECT_EQ(m_kHome / "Desktop", Found());

    // Larger than such a file ever is: not read.
    MakeFolder("Big");
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/Big\"\n" + std::string(USER_DIRS_MAX_BYTES, '#'));
    EXPECT_EQ(m_kHome / "Desktop", Found());

    // A FIFO in its place is not waited on.
    std::filesystem::remove(m_kHome / ".config/user-dirs.dirs");
    CFifoWatch fifo(m_kHome / ".config/user-dirs.dirs");
    ASSERT_TRUE(fifo.IsMade());
    std::string folder;
    EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] { FindDesktopFolder(folder); }));
    EXPECT_EQ(m_kHome / "Desktop", folder);

    // No home folder at all: nowhere to propose.
    CEnvOverride home("HOME", (m_kHome / "missing").c_str());
    EXPECT_FALSE(FindDesktopFolder(folder));
}

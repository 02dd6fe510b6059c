#pragma once
// The built program, and the X server it runs on, as processes of a test or
// benchmark of their own: started without a shell, their output and errors
// in a file, ended with the scope.

#include "support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace TestProgram
{
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts a program (found on PATH unless the name holds a '/') with its
// output and errors in one file; descriptors in closeInChild are closed in
// it. No shell between. -1 when it could not be started.
inline pid_t Spawn(const std::vector<std::string>& args,
                   const std::vector<std::string>& environment, const std::string& outputPath,
                   const std::vector<int>& closeInChild = {})
{
    std::vector<char*> av = SpawnArray(args), ev = SpawnArray(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : closeInChild)
        posix_spawn_file_actions_addclose(&actions, fd);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, av[0], &actions, nullptr, av.data(), ev.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

// One run of a program (the built one, unless another copy is named) with
// its own environment and its output in a file; killed if it still runs
// when this goes.
class CProgramRun
{
public:
    CProgramRun(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const std::string& outputPath, const std::string& program)
        : m_kOutput(outputPath)
    {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        m_iPid = Spawn(argv, environment, outputPath);
    }
    ~CProgramRun()
    {
        if (m_iPid > 0 && !m_bEnded)
        {
            kill(m_iPid, SIGKILL);
            waitpid(m_iPid, nullptr, 0);
        }
    }
#ifdef PLENNIX_PROGRAM_PATH
    CProgramRun(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const std::string& outputPath)
        : CProgramRun(args, environment, outputPath, PLENNIX_PROGRAM_PATH)
    {
    }
#endif
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;

    bool Started() const
    {
        return m_iPid > 0;
    }
    // Waits for the end; false when it has not ended in time.
    bool WaitForEnd(std::chrono::seconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!m_bEnded && std::chrono::steady_clock::now() < until)
        {
            int status = 0;
            if (waitpid(m_iPid, &status, WNOHANG) == m_iPid)
            {
                m_bEnded = true;
                m_iExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return m_bEnded;
    }
    bool IsRunning()
    {
        if (m_bEnded)
            return false;
        return !WaitForEnd(std::chrono::seconds(0));
    }
    void Terminate()
    {
        if (m_iPid > 0 && !m_bEnded)
            kill(m_iPid, SIGTERM);
    }
    // Ended outright, as a crash or the system would end it.
    void Kill()
    {
        if (m_iPid > 0 && !m_bEnded)
            kill(m_iPid, SIGKILL);
    }
    pid_t Pid() const
    {
        return m_iPid;
    }
    int ExitCode() const
    {
        return m_iExit;
    }
    std::string Output() const
    {
        return ReadFile(m_kOutput);
    }

private:
    std::string m_kOutput;
    pid_t m_iPid = -1;
    bool m_bEnded = false;
    int m_iExit = -1;
};

// A virtual X server of our own, on the first free display number; no name
// when it did not take connections within the wait.
class CVirtualDisplay
{
public:
    explicit CVirtualDisplay(const std::string& logPath,
                             std::chrono::seconds wait = std::chrono::seconds(60))
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_iPid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        "1280x1024x24", "-nolisten", "tcp"},
                       CurrentEnvironment(), logPath, {fds[0]});
        close(fds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        bool told = false;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (m_iPid > 0 && !told && std::chrono::steady_clock::now() < until)
        {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 200) <= 0)
                continue;
            char c;
            if (read(fds[0], &c, 1) != 1)
                break;
            if (c == '\n')
                told = true;
            else
                number += c;
        }
        close(fds[0]);
        if (told && !number.empty())
            m_kName = ":" + number;
    }
    ~CVirtualDisplay()
    {
        if (m_iPid > 0)
        {
            kill(m_iPid, SIGTERM);
            waitpid(m_iPid, nullptr, 0);
        }
    }
    CVirtualDisplay(const CVirtualDisplay&) = delete;
    CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

    const std::string& Name() const { return m_kName; }

private:
    pid_t m_iPid = -1;
    std::string m_kName;
};
} // namespace TestProgram

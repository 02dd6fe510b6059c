#pragma once
// One run of the stand-in program of the single-instance tests
// (tests/support/InstanceProbe.cpp, at INSTANCE_PROBE_PATH) with pipes on
// its standard input and output: a running instance that says what it
// receives, or a second start that ends with what it was answered.

#include "support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

class CInstanceProbeRun
{
public:
    // A hang guard only: a probe that says nothing for this long has failed.
    static constexpr int PATIENCE_MS = 30000;

    // args follow the program's name; folder (when given) is its current
    // folder; environment (when given) replaces the test's own.
    explicit CInstanceProbeRun(const std::vector<std::string>& args, const std::string& folder = "",
                               const std::vector<std::string>& environment = {})
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<std::string> argv = {INSTANCE_PROBE_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> av = TestProgram::SpawnArray(argv),
                           ev = TestProgram::SpawnArray(environment);
        if (posix_spawn(&m_pid, INSTANCE_PROBE_PATH, &actions, nullptr, av.data(),
                        environment.empty() ? environ : ev.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~CInstanceProbeRun()
    {
        if (m_pid > 0 && !m_ended)
            Kill();
        if (m_in >= 0)
            close(m_in);
        if (m_out >= 0)
            close(m_out);
    }
    CInstanceProbeRun(const CInstanceProbeRun&) = delete;
    CInstanceProbeRun& operator=(const CInstanceProbeRun&) = delete;

    // The next line of output without its line feed; empty at the end.
    std::string ReadLine()
    {
        const auto giveUp =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(PATIENCE_MS);
        for (;;)
        {
            const size_t end = m_buffered.find('\n');
            if (end != std::string::npos)
            {
                std::string line = m_buffered.substr(0, end);
                m_buffered.erase(0, end + 1);
                return line;
            }
            struct pollfd ready = {m_out, POLLIN, 0};
            if (std::chrono::steady_clock::now() > giveUp || poll(&ready, 1, 100) < 0)
                return "";
            if (!ready.revents)
                continue;
            char buffer[512];
            const ssize_t n = read(m_out, buffer, sizeof(buffer));
            if (n <= 0)
                return "";
            m_buffered.append(buffer, (size_t)n);
        }
    }

    // Whether it has ended, without waiting.
    bool HasEnded()
    {
        int status = 0;
        if (!m_ended && m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
            Ended(status);
        return m_ended;
    }
    // Closes its input (a first instance ends then) and answers its exit
    // code, -1 when it did not exit normally.
    int Finish()
    {
        if (m_in >= 0)
        {
            close(m_in);
            m_in = -1;
        }
        int status = 0;
        if (!m_ended && m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
            Ended(status);
        return m_exit;
    }
    int ExitCode() const { return m_exit; }

    void Kill()
    {
        // Never kill(-1): a start that failed has no process to end.
        if (m_pid > 0 && !m_ended)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_ended = true;
    }

private:
    void Ended(int status)
    {
        m_ended = true;
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_ended = false;
    int m_exit = -1;
    std::string m_buffered;
};

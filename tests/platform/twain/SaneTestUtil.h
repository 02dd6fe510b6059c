#pragma once
// Waiting for the scanner layer's wake-ups and answers in the SANE tests, the
// processes and descriptors they leave, and the lines the scanner clients
// would write on the program's errors. The limit of WaitUntil only keeps a
// broken build from hanging; no test measures time with it.

#include "platform/twain/ScannerClient.h"

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// True once the condition holds within the bound, looked at every millisecond.
inline bool WaitWithin(std::chrono::milliseconds bound, const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool WaitUntil(const std::function<bool()>& condition)
{
    return WaitWithin(std::chrono::seconds(120), condition);
}

// Gone, or dead and waiting to be collected by whoever took it over.
inline bool IsDead(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t name = stat.rfind(')');
    if (name == std::string::npos || name + 2 >= stat.size())
        return true;
    return stat[name + 2] == 'Z' || stat[name + 2] == 'X';
}

// The processes of the group that have not ended, other than this one.
inline std::vector<pid_t> LiveGroupMembers(pid_t group)
{
    std::vector<pid_t> members;
    DIR* dir = opendir("/proc");
    if (!dir)
        return members;
    while (dirent* entry = readdir(dir))
    {
        const pid_t pid = atoi(entry->d_name);
        if (pid <= 0 || pid == getpid())
            continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        std::string stat;
        std::getline(in, stat);
        // After the name: the state, the parent, the group.
        const size_t name = stat.rfind(')');
        if (name == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(name + 1));
        char state = 0;
        pid_t parent = 0, pgrp = 0;
        if (fields >> state >> parent >> pgrp && pgrp == group && state != 'Z' && state != 'X')
            members.push_back(pid);
    }
    closedir(dir);
    return members;
}

// The descriptors a process has open, and what each one is.
inline std::map<int, std::string> Descriptors(pid_t pid)
{
    std::map<int, std::string> found;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent* entry = readdir(dir))
    {
        // Not the listing's own descriptor.
        if (entry->d_name[0] == '.' || (pid == getpid() && atoi(entry->d_name) == dirfd(dir)))
            continue;
        char target[512] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) >= 0)
            found[atoi(entry->d_name)] = target;
    }
    closedir(dir);
    return found;
}

// The descriptors of this process that were not open, as they are now, in
// before; other threads may close theirs meanwhile.
inline std::map<int, std::string> NewDescriptors(const std::map<int, std::string>& before)
{
    std::map<int, std::string> added;
    for (const auto& [fd, what] : Descriptors(getpid()))
    {
        const auto old = before.find(fd);
        if (old == before.end() || old->second != what)
            added[fd] = what;
    }
    return added;
}

class CWakeCounter
{
public:
    void Post()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_count++;
        m_changed.notify_all();
    }
    // True once at least count wake-ups came.
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(120),
                                  [&] { return m_count >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

// What the scanner clients say on the program's errors, taken instead for
// one scope.
class CReportedLines
{
public:
    CReportedLines()
    {
        m_previous = CScannerClient::SetReportSink(
            [this](const std::string& line)
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_lines.push_back(line);
            });
    }
    ~CReportedLines() { CScannerClient::SetReportSink(std::move(m_previous)); }
    CReportedLines(const CReportedLines&) = delete;
    CReportedLines& operator=(const CReportedLines&) = delete;

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    CScannerClient::ReportSink m_previous;
};

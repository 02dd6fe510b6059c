#pragma once
// Waiting for the scanner layer's wake-ups and answers in the SANE tests. The limit only
// keeps a broken build from hanging; no test measures time with it. And the
// lines the scanner clients would write on the program's errors.

#include "platform/twain/ScannerClient.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// True once the condition holds, looked at every millisecond.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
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

#pragma once
// The private CUPS scheduler that the test command starts
// (scripts/cups-test-scheduler.sh): where it is, and waiting for its jobs.
// Tests that print skip when CUPS_SERVER is unset (a plain ctest run) and
// refuse to print on any scheduler but the test one.

#include <gtest/gtest.h>

#include <cups/cups.h>

#include "support/RunProgram.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace TestScheduler
{
constexpr const char* PDF_QUEUE = "PlennixPDF";
constexpr const char* PS_QUEUE = "PlennixPS";

// The scheduler's folder, or empty with the reason in why.
inline std::string Folder(std::string& why)
{
    const char* server = getenv("CUPS_SERVER");
    const char* folder = getenv("PLENNIX_TEST_CUPS_DIR");
    if (!server || !*server)
    {
        why = "CUPS_SERVER is not set: the test scheduler runs under scripts/test.sh";
        return std::string();
    }
    if (!folder || !*folder)
    {
        why = "CUPS_SERVER is set but PLENNIX_TEST_CUPS_DIR is not: not the test scheduler";
        return std::string();
    }
    return folder;
}

inline std::string PdfOutput(const std::string& folder)
{
    return folder + "/out/pdf-queue.pdf";
}

inline std::string PsOutput(const std::string& folder)
{
    return folder + "/out/ps-queue.ps";
}

// Waits (bounded) until the job has left the queue; its final state.
inline ipp_jstate_t WaitForJob(const char* queue, int jobId)
{
    for (int attempt = 0; attempt < 600; ++attempt)
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        for (int i = 0; i < count; ++i)
        {
            if (jobs[i].id == jobId)
                state = jobs[i].state;
        }
        cupsFreeJobs(count, jobs);
        if (state >= IPP_JSTATE_CANCELED)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return IPP_JSTATE_PROCESSING;
}
// A photo printer the scheduler knows only while the object lives: a
// PostScript queue whose maker's name switches the special papers on, with
// A4 and 4x6 each with borders and without (tests/fixtures/cups). Each
// paper's code leaves "%PlennixPaper <its name>" in what it printed.
class CPhotoQueue
{
public:
    static constexpr const char* NAME = "PlennixPhoto";
    static constexpr const char* DRIVER = "Plennix Photo 300";

    explicit CPhotoQueue(const std::string& folder) : m_strOutput(folder + "/out/photo-queue.ps")
    {
        std::ofstream(m_strOutput).flush();
        m_bReady =
            TestProgram::Run({"lpadmin", "-p", NAME, "-E", "-v", "file://" + m_strOutput, "-P",
                              std::string(PLENNIX_TESTS_DIR) + "fixtures/cups/plennix-photo.ppd"},
                             m_strError, true);
    }
    ~CPhotoQueue()
    {
        std::string output;
        if (m_bReady)
            TestProgram::Run({"lpadmin", "-x", NAME}, output, true);
        std::remove(m_strOutput.c_str());
    }
    CPhotoQueue(const CPhotoQueue&) = delete;
    CPhotoQueue& operator=(const CPhotoQueue&) = delete;

    bool IsReady() const { return m_bReady; }
    const std::string& GetError() const { return m_strError; }
    const std::string& GetOutput() const { return m_strOutput; }

private:
    std::string m_strOutput;
    std::string m_strError;
    bool m_bReady = false;
};
} // namespace TestScheduler

// Skips a test outside the test command; fails one pointed at another
// scheduler, and one run inside its program's whole run, where it would race
// the other programs for the queues (list it under SCHEDULER in
// tests/CMakeLists.txt).
#define REQUIRE_TEST_SCHEDULER(folderVar)                                                          \
    std::string folderVar;                                                                         \
    {                                                                                              \
        if (getenv("PLENNIX_TEST_WHOLE"))                                                          \
            FAIL() << "this test prints on the test scheduler: it needs a process of its own "     \
                      "(SCHEDULER in tests/CMakeLists.txt)";                                       \
        std::string why;                                                                           \
        folderVar = TestScheduler::Folder(why);                                                    \
        if (folderVar.empty())                                                                     \
        {                                                                                          \
            if (!getenv("CUPS_SERVER") || !*getenv("CUPS_SERVER"))                                 \
                GTEST_SKIP() << why;                                                               \
            FAIL() << why;                                                                         \
        }                                                                                          \
    }

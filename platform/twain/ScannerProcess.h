#pragma once
// The scanner helper as a process: the program's own executable that runs
// SANE's backends (plennix-scanner, beside the program), started with one
// end of a socket pair as its descriptor 3 and nothing else of the
// program's: standard input and output on /dev/null, its errors shared
// with the program's. It is told the program's pid, so that it can end
// with the thread that started it (the parent-death signal follows that
// thread, so a long-lived one must start it). It leads a process group of
// its own, which whatever its backends start joins: a backend's child may
// hold the helper's socket, and a parent-death signal is not inherited, so
// the group is ended with the helper. Ending it never waits:
// KillScannerHelper sends SIGKILL to the group, ReapScannerHelper ends what
// is left of the group and collects the helper once it has gone, which its
// pidfd tells.

#include <sys/types.h>

#include <string>
#include <vector>

struct SScannerProcess
{
    pid_t m_iPid = -1;   // -1: no process of ours (a test's end of a socket)
    int m_iSocket = -1;  // the program's end, close-on-exec and non-blocking
    int m_iPidFd = -1;   // readable once the process has ended; -1 when unknown
    pid_t m_iGroup = -1; // the process group it leads; -1 when none
    // The program started, to name it when it fails, and why it could not
    // be started (an errno value).
    std::string m_kPath;
    int m_iError = 0;
};

// The helper beside the program; tests point elsewhere.
std::string GetScannerHelperPath();
void SetScannerHelperPath(const std::string& kPath);

// Starts the helper with the program's environment, each entry of
// kOverrides ("NAME=value") in place of the variable of its name. False
// (nothing left open, m_iError set) when it cannot be started.
bool StartScannerHelper(const std::string& kPath, const std::vector<std::string>& kOverrides,
                        SScannerProcess& rkProcess);

// Ends the process and its group at once, if they are still there.
void KillScannerHelper(const SScannerProcess& kProcess);

// Collects the ended process without waiting: true once it has gone, with
// its wait status; what was left of its group was ended first, and its
// pidfd is closed.
bool ReapScannerHelper(SScannerProcess& rkProcess, int& riStatus);

// How a collected helper ended, as a line of errors says it: "exited with
// status 3", "ended by signal 9 (SIGKILL)"; iStatus -1: not known.
std::string DescribeScannerHelperEnd(int iStatus);

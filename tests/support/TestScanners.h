#pragma once
// SANE's virtual test devices for the tests: the project's own SANE
// configuration, unless the test command already set one. Called before
// anything starts SANE in the process.

#include <cstdlib>

inline void UseTestScanners()
{
    setenv("SANE_CONFIG_DIR", PLENNIX_TESTS_DIR "sane", 0);
}

// SANE's test backend loses its read buffer when sane_cancel kills its
// reader thread; that loss is the backend's, not ours.
extern "C" __attribute__((used)) inline const char* __lsan_default_suppressions()
{
    return "leak:libsane-test.so\n";
}

#pragma once
// Running a helper program (nm, readelf, pdfinfo, lpadmin, a helper of the
// tests' own...) from a test and reading what it prints. The arguments go to the program as they
// are: no shell sees them, so a path with a quote or a space is just a path.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace TestProgram
{
// The strings as the array a spawn takes, ended by a null. It points into
// the strings, which must outlive it; a spawn does not write through it.
inline std::vector<char*> SpawnArray(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const std::string& text : strings)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Runs the program found on PATH with the arguments (the first is its name)
// and collects its standard output, and its error output too when asked.
// True when it ran and exited with status 0.
inline bool Run(const std::vector<std::string>& args, std::string& output, bool withErrors = false)
{
    output.clear();
    if (args.empty())
        return false;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv = SpawnArray(args);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return false;
    }
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got > 0)
            output.append(buffer, (size_t)got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the program at path with the arguments (its name comes first on its
// own) and TMPDIR set to the folder, so that the temporary-file storage it
// meets is that folder's; collects its standard output. Answers its exit
// status, 128 + the signal that ended it, or -1 when it did not start.
inline int RunWithTemporaryFolder(const std::string& path, const std::vector<std::string>& args,
                                  const std::string& tmpdir, std::string& output)
{
    output.clear();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0)
            env.emplace_back(*e);
    env.push_back("TMPDIR=" + tmpdir);
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> av = SpawnArray(argv), ev = SpawnArray(env);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, av[0], &actions, nullptr, av.data(), ev.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    char buffer[256];
    ssize_t got;
    while (spawned == 0 &&
           ((got = read(ends[0], buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR)))
        if (got > 0)
            output.append(buffer, (size_t)got);
    close(ends[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace TestProgram

// A stand-in for the program in the single-instance tests: it starts as the
// program does, taking its mode's lock or handing its path to the instance
// that holds it, so that tests can run real second processes.
//
//   instance_probe <lock name> <path or -> [wait ms] [busy | told]
//
// Lines on standard output: "listening" once a first instance takes
// requests, "received <path>" for each request. A first instance started
// with "busy" refuses every file as a busy window does (folders and empty
// requests it takes); with "told" it refuses every file as one it tells its
// own user about, and says "told <path>" for each. A first instance ends at
// the end of its standard input. Exit codes: 0 a first instance that ended, 10
// handed over, 11 refused (the reason on standard output), 12 not reached,
// 13 unchecked, 2 bad use.
#include "platform/win/SingleInstance.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::string kPath = std::string(argv[2]) == "-" ? "" : argv[2];
    int nWaitMs = argc > 3 ? atoi(argv[3]) : CSingleInstance::DEFAULT_WAIT_MS;
    const std::string kRefusal = argc > 4 ? argv[4] : "";
    const char cRefusal = kRefusal == "busy"   ? HANDOVER_REFUSED_BUSY
                          : kRefusal == "told" ? HANDOVER_REFUSED_TOLD
                                               : HANDOVER_ACCEPTED;

    CSingleInstance kInstance(argv[1]);
    switch (kInstance.Start(kPath, nWaitMs))
    {
    case INSTANCE_FIRST:
        break;
    case INSTANCE_HANDED_OVER:
        return 10;
    case INSTANCE_REFUSED:
        printf("refused %c\n", kInstance.GetRefusal());
        return 11;
    case INSTANCE_NOT_REACHED:
        return 12;
    case INSTANCE_UNCHECKED:
        printf("unchecked %s\n", kInstance.GetError().c_str());
        return 13;
    }

    if (!kInstance.Listen(
            [](const std::string& kReceived)
            {
                printf("received %s\n", kReceived.c_str());
                fflush(stdout);
            },
            [cRefusal](const std::string& kPath)
            {
                struct stat st;
                const bool bFile = stat(kPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
                return bFile ? cRefusal : HANDOVER_ACCEPTED;
            },
            [](const std::string& kTold)
            {
                printf("told %s\n", kTold.c_str());
                fflush(stdout);
            }))
    {
        printf("cannot listen %s\n", kInstance.GetError().c_str());
        return 13;
    }
    printf("listening\n");
    fflush(stdout);
    for (;;)
    {
        struct pollfd akPoll[2] = {{0, POLLIN, 0}, {kInstance.GetServer()->GetFd(), POLLIN, 0}};
        if (poll(akPoll, 2, -1) < 0)
            continue;
        if (akPoll[0].revents)
        {
            char acBuffer[64];
            if (read(0, acBuffer, sizeof(acBuffer)) <= 0)
                return 0;
        }
        if (akPoll[1].revents)
            kInstance.GetServer()->Dispatch();
    }
}

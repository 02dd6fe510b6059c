// Reads a picture file and writes it again, as the program does, inside an
// address-space limit, so that tests can see how much the picture code
// reserves. Built without the sanitizers: their shadow memory alone is far
// beyond any such limit.
//
//   picture_under_limit <limit in MiB> <source> <target>
//
// Exit codes: 0 read and written, 1 not read, 2 not written, 3 the limit
// could not be set, 4 bad use.
#include "engine/core/MagickIO.h"
#include "engine/core/PixelBuffer.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 4;
    const rlim_t uiLimit = (rlim_t)strtoull(argv[1], nullptr, 10) << 20;
    const rlimit kLimit{uiLimit, uiLimit};
    if (uiLimit == 0 || setrlimit(RLIMIT_AS, &kLimit) != 0)
        return 3;
    CPixelBuffer kPicture{};
    if (!MagickReadFile(&kPicture, argv[2]))
        return 1;
    const bool bWritten = MagickWriteFile(&kPicture, argv[3], -1);
    PixelBufferDestroy(&kPicture);
    return bWritten ? 0 : 2;
}

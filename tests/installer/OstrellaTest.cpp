/*
 * Tests the installer's exported functions: the two that name the first real audio device of a
 * direction, and the one that registers a type library. The device tests swap in a fake source or
 * a private ALSA configuration, then check the return value and the exact bytes left in the
 * caller's buffer. The registration test points the list at a temporary folder through an
 * environment variable and reads the list back.
 */
#include "installer/Ostrella.h"

#include "installer/AlsaTestConfig.h"
#include "installer/FakeWaveDeviceSource.h"
#include "installer/TypeLibRegistry.h"
#include "platform/win/OleResults.h"
#include "support/EnvOverride.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Fills buffers before a call. It differs from 0, so untouched bytes can be told from zero
// padding.
constexpr unsigned char GUARD = 0xAA;
} // namespace

TEST(Ostrella, DeviceExportsAskTheirOwnDirection)
{
    CFakeWaveDeviceSource kSource;
    // Each list begins with a device that is not real, so the right answer is the second entry.
    // The names differ by direction, which would expose a mix-up.
    kSource.kInputs = {{"Loopback", false}, {"USB Microphone", true}};
    kSource.kOutputs = {{"Dummy", false}, {std::string(40, 'S'), true}};
    CSourceScope kScope(kSource);

    char acIn[32];
    ASSERT_EQ(1, KDGetFirstAudioInDevice(acIn));
    EXPECT_STREQ("USB Microphone", acIn);

    // Larger than the 32 bytes an export fills, so a write past them hits the guard.
    unsigned char aucOut[40];
    memset(aucOut, GUARD, sizeof(aucOut));
    ASSERT_EQ(1, KDGetFirstAudioOutDevice((char*)aucOut));
    // The 40-character name is cut to 31, leaving index 31 for the terminator. Index 32 is the
    // first byte that must stay untouched.
    EXPECT_EQ(std::string(31, 'S'), std::string((char*)aucOut));
    EXPECT_EQ(GUARD, aucOut[32]);
}

TEST(Ostrella, DeviceExportsWithoutDeviceLeaveTheBuffer)
{
    CFakeWaveDeviceSource kSource;
    CSourceScope kScope(kSource);
    unsigned char aucBuffer[32];
    memset(aucBuffer, GUARD, sizeof(aucBuffer));
    EXPECT_EQ(0, KDGetFirstAudioInDevice((char*)aucBuffer));
    EXPECT_EQ(0, KDGetFirstAudioOutDevice((char*)aucBuffer));
    for (unsigned char uc : aucBuffer)
        ASSERT_EQ(GUARD, uc);

    // A source that fails inside must not throw into the C caller.
    kSource.kInputs = {{"Real", true}};
    // A real device is listed now, so the 0 below comes from the exception and not from an empty
    // list.
    kSource.bThrow = true;
    EXPECT_EQ(0, KDGetFirstAudioInDevice((char*)aucBuffer));
    EXPECT_EQ(GUARD, aucBuffer[0]);
    // Two calls on empty lists plus the one that throws. The fake counts before throwing, so each
    // export asked the source exactly once.
    EXPECT_EQ(3, kSource.iCalls);
}

// With no source set the exports ask ALSA: this machine's cards, then the
// devices of a private configuration, whose first real one is the answer on
// a machine without a sound card.
TEST(Ostrella, DeviceExportsAnswerFromTheSystem)
{
    CAlsaTestConfig kConfig;
    struct SCase
    {
        int (*pfnGet)(char*);
        WaveDirection eDirection;
    } akCases[] = {{KDGetFirstAudioInDevice, WAVE_IN}, {KDGetFirstAudioOutDevice, WAVE_OUT}};
    for (const SCase& kCase : akCases)
    {
        std::string strExpected;
        for (const SWaveDevice& kDevice : CAlsaTestConfig::AllDevices(kCase.eDirection))
        {
            // Only the first real device counts, cut to the 31 characters that fit.
            if (kDevice.bReal && strExpected.empty())
                strExpected = kDevice.strName.substr(0, 31);
        }
        unsigned char aucBuffer[40];
        memset(aucBuffer, GUARD, sizeof(aucBuffer));
        // Expected to be 1 on any machine, since the private configuration offers real devices in
        // both directions.
        ASSERT_EQ(1, kCase.pfnGet((char*)aucBuffer)) << kCase.eDirection;
        EXPECT_EQ(strExpected, std::string((char*)aucBuffer));
        // The rest of the 32 bytes must be zero, not just the terminator: an 18-character name
        // leaves bytes 18 to 31 cleared.
        for (size_t i = strExpected.size(); i < 32; ++i)
            ASSERT_EQ(0, aucBuffer[i]) << i;
        EXPECT_EQ(GUARD, aucBuffer[32]);
    }
}

TEST(Ostrella, RegisterTypeLibraryRecordsInTheConfiguredList)
{
    CTempFolder kTemp;
    ASSERT_FALSE(kTemp.Path().empty());
    // The registration list goes to a folder of the test's own.
    CEnvOverride kScope(TYPELIB_FOLDER_VARIABLE, (kTemp / "data").c_str());

    EXPECT_EQ(E_INVALIDARG, RegisterTypeLibrary(nullptr));
    std::string strBad = kTemp.Write("bad.tlb", "MZ not a type library");
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, RegisterTypeLibrary(strBad.c_str()));

    // The length 8 is given because the data contains zero bytes. Without it the string would stop
    // after five bytes, at the first zero.
    std::string strGood = kTemp.Write("good.tlb", std::string("MSFT\x02\x00\x01\x00", 8));
    EXPECT_EQ(S_OK, RegisterTypeLibrary(strGood.c_str()));
    // Registering the same file again succeeds and must not add a second line; the comparison
    // below covers the whole list.
    EXPECT_EQ(S_OK, RegisterTypeLibrary(strGood.c_str()));
    EXPECT_EQ(CTempFolder::Canonical(strGood) + "\n",
              CTempFolder::Read(kTemp / "data/" + TYPELIB_LIST_NAME));
}

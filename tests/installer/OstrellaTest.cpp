#include "installer/Ostrella.h"

#include "installer/FakeWaveDeviceSource.h"
#include "installer/TypeLibRegistry.h"
#include "platform/win/OleResults.h"
#include "support/EnvOverride.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr unsigned char GUARD = 0xAA;
} // namespace

TEST(Ostrella, DeviceExportsAskTheirOwnDirection)
{
    CFakeWaveDeviceSource kSource;
    kSource.kInputs = {{"Loopback", false}, {"USB Microphone", true}};
    kSource.kOutputs = {{"Dummy", false}, {std::string(40, 'S'), true}};
    CSourceScope kScope(kSource);

    char acIn[32];
    ASSERT_EQ(1, KDGetFirstAudioInDevice(acIn));
    EXPECT_STREQ("USB Microphone", acIn);

    unsigned char aucOut[40];
    memset(aucOut, GUARD, sizeof(aucOut));
    ASSERT_EQ(1, KDGetFirstAudioOutDevice((char*)aucOut));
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
    kSource.bThrow = true;
    EXPECT_EQ(0, KDGetFirstAudioInDevice((char*)aucBuffer));
    EXPECT_EQ(GUARD, aucBuffer[0]);
    EXPECT_EQ(3, kSource.iCalls);
}

// With no source set the exports ask ALSA about this machine, whatever it has.
TEST(Ostrella, DeviceExportsAnswerFromTheSystem)
{
    for (int (*pfnGet)(char*) : {KDGetFirstAudioInDevice, KDGetFirstAudioOutDevice})
    {
        unsigned char aucBuffer[40];
        memset(aucBuffer, GUARD, sizeof(aucBuffer));
        int iFound = pfnGet((char*)aucBuffer);
        ASSERT_TRUE(iFound == 0 || iFound == 1);
        if (iFound == 0)
        {
            for (unsigned char uc : aucBuffer)
                ASSERT_EQ(GUARD, uc);
        }
        else
        {
            EXPECT_EQ(0, aucBuffer[31]);
            EXPECT_EQ(GUARD, aucBuffer[32]);
        }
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

    std::string strGood = kTemp.Write("good.tlb", std::string("MSFT\x02\x00\x01\x00", 8));
    EXPECT_EQ(S_OK, RegisterTypeLibrary(strGood.c_str()));
    EXPECT_EQ(S_OK, RegisterTypeLibrary(strGood.c_str()));
    EXPECT_EQ(CTempFolder::Canonical(strGood) + "\n",
              CTempFolder::Read(kTemp / "data/" + TYPELIB_LIST_NAME));
}

#include "installer/AlsaWaveDeviceSource.h"

#include "installer/AlsaTestConfig.h"

#include <gtest/gtest.h>

TEST(AlsaWaveDeviceSource, DummyAndLoopbackDriversAreNotReal)
{
    struct SCase
    {
        const char* pcDriver;
        bool bReal;
    } akCases[] = {
        {"Dummy", false},    {"dummy", false},    {"Loopback", false}, {"LOOPBACK", false},
        {"HDA-Intel", true}, {"USB-Audio", true}, {"DummyX", true},    {"", true},
    };
    for (const SCase& kCase : akCases)
        EXPECT_EQ(kCase.bReal, CAlsaWaveDeviceSource::IsRealDriver(kCase.pcDriver))
            << kCase.pcDriver;
}

// This machine's cards, then the devices of a private configuration, named
// by their description's first line or their name, the one that plays into
// nothing not real, the one not shown left out.
TEST(AlsaWaveDeviceSource, ListsNamedDevicesOfThisMachine)
{
    CAlsaTestConfig kConfig;
    CAlsaWaveDeviceSource kSource;
    for (WaveDirection eDirection : {WAVE_IN, WAVE_OUT})
    {
        const std::vector<SWaveDevice> kExpected = CAlsaTestConfig::AllDevices(eDirection);
        const std::vector<SWaveDevice> kListed = kSource.ListDevices(eDirection);
        ASSERT_EQ(kExpected.size(), kListed.size()) << eDirection;
        for (size_t i = 0; i < kListed.size(); ++i)
        {
            EXPECT_EQ(kExpected[i].strName, kListed[i].strName) << eDirection << " " << i;
            EXPECT_EQ(kExpected[i].bReal, kListed[i].bReal) << kListed[i].strName;
        }
    }
}

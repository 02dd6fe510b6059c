#include "installer/AlsaWaveDeviceSource.h"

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

// Whatever this machine has, every device listed carries its card's name.
TEST(AlsaWaveDeviceSource, ListsNamedDevicesOfThisMachine)
{
    CAlsaWaveDeviceSource kSource;
    for (WaveDirection eDirection : {WAVE_IN, WAVE_OUT})
        for (const SWaveDevice& kDevice : kSource.ListDevices(eDirection))
            EXPECT_FALSE(kDevice.strName.empty());
}

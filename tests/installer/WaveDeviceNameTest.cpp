/*
 * These tests check how a device name is cut to fit a fixed-size field and how the first real
 * device of a direction is chosen. Buffers are filled with a guard byte before the call, so a
 * stray write shows up as a changed byte. The device lists come from a fake source, so no sound
 * hardware is needed.
 */
#include "installer/WaveDeviceName.h"

#include "installer/FakeWaveDeviceSource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Not zero, so an untouched byte cannot pass for padding.
constexpr unsigned char GUARD = 0xAA;
// Leaves 16 bytes behind the 32-byte field to catch a write past its end.
constexpr size_t BUFFER = 48;

struct SCutCase
{
    const char* pcLabel;
    std::string strName;
    size_t uiKept; // bytes of the name that must come back
};

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}
} // namespace

// The field is always exactly 32 bytes: the kept prefix, zeros to byte 31,
// and nothing written past it.
TEST(WaveDeviceName, CutsOnCharacterBoundaryAndPadsTheField)
{
    const std::string strTwo = "\xC3\xA9";          // é
    const std::string strThree = "\xE2\x82\xAC";    // €
    const std::string strFour = "\xF0\x9F\x8E\xA7"; // 🎧
    // Byte 31 is kept for the closing zero, so at most 31 bytes of a name fit. A four-byte
    // character starting at byte 28 would need byte 31 and is dropped whole, leaving 28; starting
    // at 27 it ends at byte 30 and stays. Forty continuation bytes have no character start to go
    // back to, so the plain limit of 31 holds.
    const SCutCase akCases[] = {
        {"empty", "", 0},
        {"short", "USB Audio", 9},
        {"exactly 31", Repeat('a', 31), 31},
        {"32 bytes", Repeat('a', 32), 31},
        {"40 bytes", Repeat('b', 40), 31},
        {"two-byte character split at 31", Repeat('a', 30) + strTwo, 30},
        {"two-byte character ending at 31", Repeat('a', 29) + strTwo + "z", 31},
        {"three-byte character split", Repeat('a', 29) + strThree, 29},
        {"three-byte character split late", Repeat('a', 30) + strThree, 30},
        {"four-byte character split", Repeat('a', 28) + strFour + "zz", 28},
        {"four-byte character ending at 31", Repeat('a', 27) + strFour + "zz", 31},
        {"not UTF-8: long run of continuation bytes", Repeat('\x80', 40), 31},
        {"zero byte inside ends the name", std::string("ab\0cd", 5), 2},
    };
    for (const SCutCase& kCase : akCases)
    {
        SCOPED_TRACE(kCase.pcLabel);
        unsigned char aucBuffer[BUFFER];
        memset(aucBuffer, GUARD, sizeof(aucBuffer));
        CopyWaveDeviceName(kCase.strName, (char*)aucBuffer);
        EXPECT_EQ(0, memcmp(aucBuffer, kCase.strName.data(), kCase.uiKept));
        // uiKept is at most 31, so this loop checks the closing zero in each case.
        for (size_t i = kCase.uiKept; i < WAVE_DEVICE_NAME_SIZE; ++i)
            ASSERT_EQ(0, aucBuffer[i]) << "byte " << i;
        for (size_t i = WAVE_DEVICE_NAME_SIZE; i < BUFFER; ++i)
            ASSERT_EQ(GUARD, aucBuffer[i]) << "written past the field at " << i;
    }
}

TEST(WaveDeviceName, FirstRealDeviceWinsInItsDirection)
{
    CFakeWaveDeviceSource kSource;
    // Two entries that are not real come first, so taking the first entry blindly would fail, and
    // the other list holds a different name, so mixing up the directions would too.
    kSource.kInputs = {
        {"Dummy 1", false}, {"Loopback", false}, {"HDA Intel PCH", true}, {"USB Mic", true}};
    kSource.kOutputs = {{"USB Speaker", true}};

    char acName[WAVE_DEVICE_NAME_SIZE];
    ASSERT_EQ(1, GetFirstWaveDeviceName(kSource, WAVE_IN, acName));
    EXPECT_STREQ("HDA Intel PCH", acName);
    ASSERT_EQ(1, GetFirstWaveDeviceName(kSource, WAVE_OUT, acName));
    EXPECT_STREQ("USB Speaker", acName);
}

// Without a real device the caller's buffer keeps every byte it had.
TEST(WaveDeviceName, NoRealDeviceLeavesTheBufferUntouched)
{
    // The inputs stay empty, so the loop covers both an empty list and one without a real device.
    CFakeWaveDeviceSource kSource;
    kSource.kOutputs = {{"Dummy", false}, {"Loopback", false}};
    for (WaveDirection eDirection : {WAVE_IN, WAVE_OUT})
    {
        unsigned char aucBuffer[BUFFER];
        memset(aucBuffer, GUARD, sizeof(aucBuffer));
        EXPECT_EQ(0, GetFirstWaveDeviceName(kSource, eDirection, (char*)aucBuffer));
        for (unsigned char uc : aucBuffer)
            ASSERT_EQ(GUARD, uc);
    }
    kSource.kInputs = {{"Real", true}};
    // A null buffer gives 0 even though a real device is there.
    EXPECT_EQ(0, GetFirstWaveDeviceName(kSource, WAVE_IN, nullptr));
}

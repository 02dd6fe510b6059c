/*
 * Checks that a confirmed printer setup comes back unchanged from a settings file, and that
 * damaged stored bytes are refused without touching the record being filled. One packed record
 * serves as the sound original; each damage case alters a copy of it at known offsets and unpacks
 * it over a record that already has contents. Records hold a device mode through a pointer, so
 * each one that received it is released at the end of its use.
 */
#include "app/shell/PrinterSetupProfile.h"

#include "support/ByteWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// The caller owns the returned device mode and passes the record to PrinterSetupRelease. With
// bDevModeValid at 1 the record counts as confirmed; an unconfirmed one packs to nothing.
_PRINTER_SETUP Confirmed()
{
    _PRINTER_SETUP setup;
    setup.strPrinterName = "PlennixPS";
    setup.strPaperSize = "Letter";
    setup.strPaperSource = "Lower";
    setup.nCopies = 12;
    setup.nPrintArea = PRINT_AREA_SELECTED;
    setup.nOrientation = DMORIENT_LANDSCAPE;
    setup.nScaling = SCALING_FIT_TO_PAPER;
    // The reserved values must come back too. A negative number and 70000, which does not fit in
    // 16 bits, show that sign and full width are kept.
    setup.nReserved1 = -4;
    setup.nReserved2 = 9;
    setup.nReserved3 = 70000;
    setup.pDevMode = DevModeCreate("PlennixPS", {{"sides", "two-sided-long-edge"}});
    setup.pDevMode->dmCopies = 12;
    setup.bDevModeValid = 1;
    return setup;
}

void ExpectSame(const _PRINTER_SETUP& a, const _PRINTER_SETUP& b)
{
    EXPECT_EQ(a.strPrinterName, b.strPrinterName);
    EXPECT_EQ(a.strPaperSize, b.strPaperSize);
    EXPECT_EQ(a.strPaperSource, b.strPaperSource);
    EXPECT_EQ(a.nCopies, b.nCopies);
    EXPECT_EQ(a.nPrintArea, b.nPrintArea);
    EXPECT_EQ(a.nOrientation, b.nOrientation);
    EXPECT_EQ(a.nScaling, b.nScaling);
    EXPECT_EQ(a.nReserved1, b.nReserved1);
    EXPECT_EQ(a.nReserved2, b.nReserved2);
    EXPECT_EQ(a.nReserved3, b.nReserved3);
    ASSERT_EQ(a.bDevModeValid, b.bDevModeValid);
    if (a.bDevModeValid == 1)
    {
        // The sizes have to agree before memcmp, which reads that many bytes from both blocks.
        ASSERT_EQ(DevModeBytes(a.pDevMode), DevModeBytes(b.pDevMode));
        EXPECT_EQ(0, memcmp(a.pDevMode, b.pDevMode, DevModeBytes(a.pDevMode)));
    }
}

// Where the parts of the stored form begin.
constexpr size_t NUMBERS_AT = 8;
// Seven 32-bit numbers follow the 8 bytes of mark and version, so the printer name begins at 8 +
// 28 = 36: its length in four bytes, then its text from 40.
constexpr size_t PRINTER_AT = NUMBERS_AT + 7 * 4;
} // namespace

TEST(PrinterSetupProfile, AConfirmedRecordSurvivesARestart)
{
    CTempFile file("");
    _PRINTER_SETUP saved = Confirmed();
    {
        CSettingsStore profile(file.Path(), false);
        ASSERT_EQ(ERROR_SUCCESS, SavePrinterSetup(profile, saved));
    }
    // The next run: a fresh record, a fresh look at the file.
    CSettingsStore profile(file.Path(), false);
    _PRINTER_SETUP loaded;
    ASSERT_TRUE(LoadPrinterSetup(profile, loaded));
    ExpectSame(saved, loaded);
    // Loading builds its own device mode. Were the pointer shared, the releases below would free
    // one block twice.
    EXPECT_NE(saved.pDevMode, loaded.pDevMode);
    EXPECT_EQ("two-sided-long-edge", DevModeGetOptions(loaded.pDevMode).at(0).second);

    // Settings that are not confirmed are not stored over the kept ones.
    _PRINTER_SETUP unconfirmed;
    EXPECT_TRUE(PackPrinterSetup(unconfirmed).empty());
    EXPECT_EQ(ERROR_INVALID_DATA, SavePrinterSetup(profile, unconfirmed));
    _PRINTER_SETUP again;
    ASSERT_TRUE(LoadPrinterSetup(profile, again));
    EXPECT_EQ("PlennixPS", again.strPrinterName);

    PrinterSetupRelease(saved);
    PrinterSetupRelease(loaded);
    PrinterSetupRelease(again);
}

TEST(PrinterSetupProfile, ADamagedStoredRecordIsIgnored)
{
    _PRINTER_SETUP confirmed = Confirmed();
    const std::vector<BYTE> good = PackPrinterSetup(confirmed);
    ASSERT_FALSE(good.empty());
    // The device mode is the last part of the packed form, so its start is found by counting back
    // from the end.
    const size_t devModeAt = good.size() - DevModeBytes(confirmed.pDevMode);
    struct SCase
    {
        const char* what;
        std::function<void(std::vector<BYTE>&)> damage;
    };
    // Each row breaks one rule and leaves the rest sound, so a refusal points to that rule. The
    // length must match exactly: one byte less and one byte more both fail. 0xFFFFFFFF stands for
    // a scaling of -1, and the zero at offset 42 falls on the third character of the printer name.
    const SCase cases[] = {
        {"empty", [](std::vector<BYTE>& b) { b.clear(); }},
        {"another mark", [](std::vector<BYTE>& b) { b[0] = 'X'; }},
        {"another version", [](std::vector<BYTE>& b) { TestBytes::PokeLe32(b, 4, 2); }},
        {"cut in the numbers", [](std::vector<BYTE>& b) { b.resize(NUMBERS_AT + 10); }},
        {"cut in the device mode", [](std::vector<BYTE>& b) { b.pop_back(); }},
        {"a byte too many", [](std::vector<BYTE>& b) { b.push_back(0); }},
        {"copies 0", [](std::vector<BYTE>& b) { TestBytes::PokeLe32(b, NUMBERS_AT, 0); }},
        {"copies 1000", [](std::vector<BYTE>& b) { TestBytes::PokeLe32(b, NUMBERS_AT, 1000); }},
        {"printing area 2",
         [](std::vector<BYTE>& b) { TestBytes::PokeLe32(b, NUMBERS_AT + 4, 2); }},
        {"orientation 3", [](std::vector<BYTE>& b) { TestBytes::PokeLe32(b, NUMBERS_AT + 8, 3); }},
        {"scaling -1",
         [](std::vector<BYTE>& b) { TestBytes::PokeLe32(b, NUMBERS_AT + 12, 0xFFFFFFFF); }},
        {"a name longer than the value",
         [](std::vector<BYTE>& b) { TestBytes::PokeLe32(b, PRINTER_AT, 0x7FFFFFF0); }},
        {"a name with a zero in it", [](std::vector<BYTE>& b) { b[PRINTER_AT + 4 + 2] = 0; }},
        {"a device mode of another size header",
         [&](std::vector<BYTE>& b)
         {
             // The structure is copied out and back because its offset in the byte vector need not
             // be aligned for a DEVMODE.
             DEVMODE head;
             memcpy(&head, b.data() + devModeAt, sizeof(head));
             head.dmSize -= 2;
             memcpy(b.data() + devModeAt, &head, sizeof(head));
         }},
        {"a device mode whose driver part runs past it",
         [&](std::vector<BYTE>& b)
         {
             DEVMODE head;
             memcpy(&head, b.data() + devModeAt, sizeof(head));
             head.dmDriverExtra += 16;
             memcpy(b.data() + devModeAt, &head, sizeof(head));
         }},
        {"a printer name without its end",
         [&](std::vector<BYTE>& b) { memset(b.data() + devModeAt, 'A', CCHDEVICENAME); }},
    };
    for (const SCase& c : cases)
    {
        std::vector<BYTE> damaged = good;
        c.damage(damaged);
        _PRINTER_SETUP kept = Confirmed();
        kept.strPrinterName = "Kept";
        // The pointer is compared as well as the name: a refused unpack must neither free nor
        // replace the device mode the record already owns.
        const DEVMODE* keptMode = kept.pDevMode;
        EXPECT_FALSE(UnpackPrinterSetup(damaged.data(), damaged.size(), kept)) << c.what;
        EXPECT_EQ("Kept", kept.strPrinterName) << c.what;
        EXPECT_EQ(keptMode, kept.pDevMode) << c.what;
        PrinterSetupRelease(kept);
    }

    // Through the profile: a damaged value, or one of another type, reads as none.
    CTempFile file("");
    CSettingsStore profile(file.Path(), false);
    std::vector<BYTE> cut = good;
    cut.resize(good.size() / 2);
    // The store accepts any bytes, so the cut value is written successfully and it is the load
    // that has to refuse it.
    ASSERT_EQ(ERROR_SUCCESS, profile.WriteBinary(PRINTER_SETUP_SECTION, PRINTER_SETUP_VALUE,
                                                 cut.data(), cut.size()));
    _PRINTER_SETUP none;
    EXPECT_FALSE(LoadPrinterSetup(profile, none));
    EXPECT_EQ(0, none.bDevModeValid);
    // The same section and value now hold a string, so this load meets the wrong type instead of
    // damaged contents.
    ASSERT_EQ(ERROR_SUCCESS, profile.WriteString(PRINTER_SETUP_SECTION, PRINTER_SETUP_VALUE, "x"));
    EXPECT_FALSE(LoadPrinterSetup(profile, none));
    PrinterSetupRelease(confirmed);
}

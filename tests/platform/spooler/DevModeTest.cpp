/*
 * Exercises the printer settings block: one piece of memory with the public DEVMODE struct first
 * and the options after it as zero-terminated name=value texts. The tests build blocks with
 * DevModeCreate, sometimes damage or edit the fields by hand, and then read them back or apply one
 * block to another. The two lengths in the header tie these steps together, since they tell where
 * the options begin and end.
 */
#include "platform/spooler/DevMode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// The struct and its options share one malloc block, so a single free releases both.
struct SFree
{
    void operator()(DEVMODE* p) const { free(p); }
};
using DevModePtr = std::unique_ptr<DEVMODE, SFree>;

DevModePtr Make(const std::string& name, const DevModeOptions& options = {})
{
    return DevModePtr(DevModeCreate(name, options));
}
} // namespace

// The expected length counts each option with its equals sign and closing zero: 5 + 1 + 19 + 1 =
// 26 and 16 + 1 + 10 + 1 = 28. One more zero ends the list.
TEST(DevMode, BlockIsThePublicPartAndTheOptionsAfterIt)
{
    DevModePtr dm =
        Make("PlennixPDF", {{"sides", "two-sided-long-edge"}, {"print-color-mode", "monochrome"}});
    ASSERT_TRUE(dm);
    EXPECT_EQ(sizeof(DEVMODE), dm->dmSize);
    // "sides=two-sided-long-edge\0print-color-mode=monochrome\0\0"
    EXPECT_EQ(26u + 28u + 1u, dm->dmDriverExtra);
    EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, DevModeBytes(dm.get()));
    EXPECT_TRUE(DevModeIsWellFormed(dm.get(), DevModeBytes(dm.get())));
    EXPECT_EQ("PlennixPDF", DevModeGetDeviceName(dm.get()));

    const DevModeOptions options = DevModeGetOptions(dm.get());
    ASSERT_EQ(2u, options.size());
    EXPECT_EQ("sides", options[0].first);
    EXPECT_EQ("two-sided-long-edge", options[0].second);
    EXPECT_EQ("monochrome", options[1].second);

    // The copy is compared over the full length, so the options must be copied along with the
    // struct.
    DevModePtr copy(DevModeDuplicate(dm.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(0, memcmp(copy.get(), dm.get(), DevModeBytes(dm.get())));
}

TEST(DevMode, NamesThatCannotBeReadBackAreLeftOutAndLongNamesCutOnACharacter)
{
    // The letters and the two-byte character fill the name field exactly, which leaves no room for
    // the closing zero. Cutting one byte would split the character, so both of its bytes go. An
    // option named "a=b" would read back as "a" with the value "b=1", so it is left out.
    DevModePtr dm = Make(std::string(CCHDEVICENAME - 2, 'a') + "\xC3\xA9", // é across the end
                         {{"a=b", "1"}, {"", "2"}, {"ok", "3"}});
    ASSERT_TRUE(dm);
    EXPECT_EQ(std::string(CCHDEVICENAME - 2, 'a'), DevModeGetDeviceName(dm.get()));
    const DevModeOptions options = DevModeGetOptions(dm.get());
    ASSERT_EQ(1u, options.size());
    EXPECT_EQ("ok", options[0].first);
}

TEST(DevMode, WellFormedOnlyWhenTheHeaderMatchesTheLength)
{
    DevModePtr dm = Make("P", {{"k", "v"}});
    const size_t bytes = DevModeBytes(dm.get());
    EXPECT_FALSE(DevModeIsWellFormed(nullptr, bytes));
    EXPECT_FALSE(DevModeIsWellFormed(dm.get(), bytes - 1));
    EXPECT_FALSE(DevModeIsWellFormed(dm.get(), sizeof(DEVMODE) - 1));
    dm->dmDeviceName[CCHDEVICENAME - 1] = 'x';
    // With no zero anywhere in the field, reading the name as text would run on into the next
    // fields.
    memset(dm->dmDeviceName, 'x', CCHDEVICENAME);
    EXPECT_FALSE(DevModeIsWellFormed(dm.get(), bytes)) << "unterminated name";
}

TEST(DevMode, DriverPartCutShortLosesOnlyTheCutOption)
{
    DevModePtr dm = Make("P", {{"first", "1"}, {"second", "22"}});
    // The options take 8 + 10 + 1 = 19 bytes, so 16 remain and the second one stops at "second=2"
    // without its zero. It must be dropped, not returned with the wrong value 2.
    dm->dmDriverExtra -= 3; // ends inside "second=22"
    const DevModeOptions options = DevModeGetOptions(dm.get());
    ASSERT_EQ(1u, options.size());
    EXPECT_EQ("first", options[0].first);
}

TEST(DevMode, SavedSettingsOfTheSamePrinterAreTakenWholeKeepingTheSizeHeader)
{
    // This option area holds 17 bytes and the saved one 45, so the saved options cannot fit whole.
    DevModePtr target = Make("PlennixPS", {{"sides", "one-sided"}});
    DevModePtr saved =
        Make("PlennixPS", {{"sides", "two-sided-short-edge"}, {"extra", "long-value"}});
    saved->dmFields |= DM_PAPERSIZE | DM_DEFAULTSOURCE;
    saved->dmPaperSize = DMPAPER_A4;
    saved->dmDefaultSource = DMBIN_LOWER;
    saved->dmCopies = 3;
    saved->dmOrientation = DMORIENT_LANDSCAPE;
    // Both lengths are noted before the call, because they describe the target's own memory and
    // must survive the copying.
    const WORD size = target->dmSize, extra = target->dmDriverExtra;

    EXPECT_EQ(DEVMODE_APPLIED_WHOLE, DevModeApplySaved(target.get(), saved.get()));
    EXPECT_EQ(size, target->dmSize);
    EXPECT_EQ(extra, target->dmDriverExtra);
    EXPECT_EQ(DMPAPER_A4, target->dmPaperSize);
    EXPECT_EQ(DMBIN_LOWER, target->dmDefaultSource);
    EXPECT_EQ(3, target->dmCopies);
    EXPECT_EQ(DMORIENT_LANDSCAPE, target->dmOrientation);
    // The longer saved driver part is cut to ours and stays terminated.
    const DevModeOptions options = DevModeGetOptions(target.get());
    // Only the option's name is checked, since its value may be cut short by the smaller area.
    ASSERT_FALSE(options.empty());
    EXPECT_EQ("sides", options[0].first);
}

TEST(DevMode, AnotherPrintersSettingsGiveOnlyValidCopiesAndOrientation)
{
    struct SCase
    {
        DWORD fields;
        short copies, orientation;
        EDevModeApplied applied;
        short expectCopies, expectOrientation;
    };
    // The two fields are judged separately, and one valid field is enough for the COPIES_ORIENT
    // result. 1000 copies are refused rather than lowered, so the target keeps its 1 while the
    // orientation is still taken. In the last case both values are valid but not flagged in
    // dmFields, so neither counts.
    const SCase cases[] = {
        {DM_COPIES | DM_ORIENTATION, 4, DMORIENT_LANDSCAPE, DEVMODE_APPLIED_COPIES_ORIENT, 4,
         DMORIENT_LANDSCAPE},
        {DM_COPIES | DM_ORIENTATION, 0, 3, DEVMODE_APPLIED_NONE, 1, DMORIENT_PORTRAIT},
        {DM_COPIES | DM_ORIENTATION, 1000, DMORIENT_PORTRAIT, DEVMODE_APPLIED_COPIES_ORIENT, 1,
         DMORIENT_PORTRAIT},
        {DM_COPIES | DM_ORIENTATION, -2, DMORIENT_LANDSCAPE, DEVMODE_APPLIED_COPIES_ORIENT, 1,
         DMORIENT_LANDSCAPE},
        {0, 5, DMORIENT_LANDSCAPE, DEVMODE_APPLIED_NONE, 1, DMORIENT_PORTRAIT},
    };
    for (const SCase& c : cases)
    {
        DevModePtr target = Make("PlennixPDF");
        DevModePtr saved = Make("OtherPrinter");
        // The paper flag is set in each case, so a paper that stays 0 was refused on purpose and
        // not just unmarked.
        saved->dmFields = c.fields | DM_PAPERSIZE;
        saved->dmCopies = c.copies;
        saved->dmOrientation = c.orientation;
        saved->dmPaperSize = 277; // another printer's paper code is meaningless here
        EXPECT_EQ(c.applied, DevModeApplySaved(target.get(), saved.get())) << c.copies;
        EXPECT_EQ(c.expectCopies, target->dmCopies) << c.copies;
        EXPECT_EQ(c.expectOrientation, target->dmOrientation) << c.copies;
        EXPECT_EQ(0, target->dmPaperSize);
        EXPECT_EQ("PlennixPDF", DevModeGetDeviceName(target.get()));
    }
}

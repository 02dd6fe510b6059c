/*
 * Checks the payloads exchanged with the scanner helper: each Encode function's bytes must read
 * back through its Decode partner, and damaged ones must be refused. Sound payloads come from the
 * encoders, while damaged ones are written field by field with CScanPayloadWriter, so the rows
 * also spell out the byte layout the decoders expect. A decoder's return value tells whether the
 * payload was well formed; the condition it hands out tells how the helper's work went. The last
 * test covers which condition numbers are accepted from a helper.
 */
#include "platform/twain/ScanReplies.h"

#include "platform/twain/ScanMessage.h"
#include "platform/twain/ScanPayload.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Lets a table row carry its payload as a function that writes the fields in order.
typedef std::function<void(CScanPayloadWriter&)> Build;

// Each call starts a new writer, so no bytes pass from one row to the next.
std::vector<uint8_t> Payload(const Build& build)
{
    CScanPayloadWriter writer;
    build(writer);
    return writer.Take();
}

// Writes the four texts of one device, name first. Only the name varies, so a row can damage it
// and leave the rest as it is.
void PutDevice(CScanPayloadWriter& w, const std::string& name)
{
    w.PutText(name);
    w.PutText("Tarvel");
    w.PutText("ScanJet");
    w.PutText("flatbed scanner");
}

// Writes what follows the list of modes: the current mode, a count of 2, the resolutions 75 and
// 150, and the current resolution 75. Without it a row about a bad mode would be refused for being
// cut short, whatever the mode held.
void PutSettingsTail(CScanPayloadWriter& w)
{
    w.PutText("Gray");
    w.PutU32(2);
    w.PutI32(75);
    w.PutI32(150);
    w.PutI32(75);
}
} // namespace

// What the helper writes is read back as it was.
TEST(ScanReplies, AnswersAndRequestsReadBackAsWritten)
{
    const std::vector<SScanDevice> devices = {{"test:0", "Noname", "frontend-tester", "virtual"},
                                              {"hp:1", "", "", ""}};
    // Starts as something other than the expected value, so the check below shows that decoding
    // set it.
    TW_UINT16 condition = TWCC_BUMMER;
    std::vector<SScanDevice> read;
    ASSERT_TRUE(DecodeScanDevices(EncodeScanDevices(TWCC_SUCCESS, devices), condition, read));
    EXPECT_EQ(TWCC_SUCCESS, condition);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("frontend-tester", read[0].m_kModel);
    EXPECT_EQ("hp:1", read[1].m_kName);

    SScanSettings settings{{"Gray", "Color"}, "Color", {50, 75, 300}, 300};
    SScanSettings back;
    // A failure condition can come with full settings: decoding still returns true, and both the
    // condition and the settings are handed out.
    ASSERT_TRUE(DecodeScanSettings(EncodeScanSettings(TWCC_BADVALUE, settings), condition, back));
    EXPECT_EQ(TWCC_BADVALUE, condition);
    EXPECT_EQ(settings.m_kModes, back.m_kModes);
    EXPECT_EQ("Color", back.m_kMode);
    EXPECT_EQ(settings.m_kResolutions, back.m_kResolutions);
    EXPECT_EQ(300, back.m_iResolution);

    SScanFrameStart start;
    // The -1 is a height the scanner does not tell, so the line count has to survive as a signed
    // number.
    start.m_kFrame = {SCAN_FRAME_RED, 100, 100, -1, 8, {}};
    start.m_bLast = false;
    start.m_iDpi = 600;
    SScanFrameStart startBack;
    ASSERT_TRUE(DecodeScanFrame(EncodeScanFrame(TWCC_SUCCESS, start), condition, startBack));
    EXPECT_EQ(SCAN_FRAME_RED, startBack.m_kFrame.m_iFormat);
    EXPECT_EQ(-1, startBack.m_kFrame.m_iLines);
    EXPECT_FALSE(startBack.m_bLast);
    EXPECT_EQ(600, startBack.m_iDpi);

    const uint8_t bytes[] = {9, 8, 7};
    const std::vector<uint8_t> data = EncodeScanData(IScanDevice::READ_DATA, 0, bytes, 3);
    IScanDevice::ERead how = IScanDevice::READ_FAILED;
    const uint8_t* got = nullptr;
    size_t length = 0;
    // The 3 is how many bytes the read asked for; an answer of exactly that length is accepted.
    ASSERT_TRUE(DecodeScanData(data, 3, how, condition, got, length));
    EXPECT_EQ(IScanDevice::READ_DATA, how);
    ASSERT_EQ(3u, length);
    EXPECT_EQ(7, got[2]);

    std::string name, value;
    ASSERT_TRUE(DecodeScanSetOption(EncodeScanSetOption("mode", "Color"), name, value));
    EXPECT_EQ("Color", value);
    uint32_t max = 0;
    ASSERT_TRUE(DecodeScanRead(EncodeScanRead(SCAN_READ_CHUNK), max));
    // A read may ask for 1 up to SCAN_READ_CHUNK bytes. The chunk itself passed above; one more,
    // and none at all, are refused.
    EXPECT_FALSE(DecodeScanRead(EncodeScanRead(SCAN_READ_CHUNK + 1), max));
    EXPECT_FALSE(DecodeScanRead(EncodeScanRead(0), max));
    // The encoder writes an empty name without complaint; it is the decoder that insists on one.
    EXPECT_FALSE(DecodeScanOpen(EncodeScanOpen(""), name));
}

// The fullest list a helper may answer, the most devices with every text as
// long as allowed, is one message the program's side takes and reads back
// whole, not a stream it refuses as broken.
TEST(ScanReplies, TheFullestDeviceListIsOneMessage)
{
    const std::string text(SCAN_MAX_TEXT, 'x');
    // By the layout the rows below write, this list takes 2 bytes of condition, 4 of count and,
    // for each device, 4 x (4 + SCAN_MAX_TEXT) bytes. The reader's default bound must cover that
    // sum, so raising SCAN_MAX_DEVICES or SCAN_MAX_TEXT may call for a larger SCAN_MAX_PAYLOAD.
    const std::vector<SScanDevice> devices(SCAN_MAX_DEVICES, SScanDevice{text, text, text, text});
    std::vector<uint8_t> stream;
    AppendScanMessage(stream, SCAN_DEVICES, 7, EncodeScanDevices(TWCC_SUCCESS, devices));
    CScanMessageReader reader;
    reader.Feed(stream.data(), stream.size());
    SScanMessage message;
    ASSERT_TRUE(reader.Take(message));
    EXPECT_FALSE(reader.IsBroken());
    TW_UINT16 condition = TWCC_BUMMER;
    std::vector<SScanDevice> read;
    ASSERT_TRUE(DecodeScanDevices(message.m_kPayload, condition, read));
    EXPECT_EQ(SCAN_MAX_DEVICES, read.size());
    // The last text of the last device shows that decoding got to the very end of the payload.
    EXPECT_EQ(text, read.back().m_kType);
}

// A device list or settings the helper damaged are refused whole, however
// they are damaged, and nothing of them is taken.
TEST(ScanReplies, DamagedListsAndSettingsAreRefused)
{
    const struct
    {
        const char* what;
        bool devices; // else settings
        Build build;
    } rows[] = {
        {"nothing", true, [](CScanPayloadWriter&) {}},
        {"a count past the bound", true,
         [](CScanPayloadWriter& w)
         {
             // Both kinds of payload open with a 16-bit condition and a 32-bit count; 0 is the
             // condition throughout these rows.
             w.PutU16(0);
             w.PutU32(SCAN_MAX_DEVICES + 1);
         }},
        {"fewer devices than counted", true,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(2);
             PutDevice(w, "test:0");
         }},
        {"a text longer than the payload", true,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(1);
             // A text is its 32-bit length and then its bytes. This one announces 1000 and brings
             // 1, so the length has to be held against what is left before it is used.
             w.PutU32(1000);
             w.PutU8('t');
         }},
        {"a text past the bound", true,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(1);
             PutDevice(w, std::string(SCAN_MAX_TEXT + 1, 'n'));
         }},
        {"a name with a NUL", true,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(1);
             // The length 7 is given because a string made from the literal alone would stop at
             // the NUL and hold just "test".
             PutDevice(w, std::string("test\0:0", 7));
         }},
        {"a device without a name", true,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(1);
             PutDevice(w, "");
         }},
        {"bytes left over", true,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(1);
             PutDevice(w, "test:0");
             // The one device counted is complete; the single byte after it is enough to refuse
             // the list.
             w.PutU8(0);
         }},
        {"too many modes", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(SCAN_MAX_CHOICES + 1);
         }},
        {"an empty mode", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(1);
             w.PutText("");
             PutSettingsTail(w);
         }},
        {"a mode past the bound", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(1);
             w.PutText(std::string(SCAN_MAX_MODE_TEXT + 1, 'm'));
             PutSettingsTail(w);
         }},
        {"resolutions out of order", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             // No modes to choose from, only a current one, so the row gets as far as the
             // resolutions, where 150 stands before 75.
             w.PutU32(0);
             w.PutText("Gray");
             w.PutU32(2);
             w.PutI32(150);
             w.PutI32(75);
             w.PutI32(75);
         }},
        {"a resolution of none", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(0);
             w.PutText("Gray");
             w.PutU32(1);
             w.PutI32(0);
             w.PutI32(0);
         }},
        {"a resolution past any scanner", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(0);
             w.PutText("Gray");
             // With no resolutions listed, the current one is the value that goes past the bound,
             // by 1.
             w.PutU32(0);
             w.PutI32(SCAN_MAX_DPI + 1);
         }},
        {"settings cut short", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             w.PutU32(0);
             w.PutText("Gray");
             // One resolution is counted, but neither it nor the current resolution follows.
             w.PutU32(1);
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> payload = Payload(row.build);
        TW_UINT16 condition = TWCC_SUCCESS;
        if (row.devices)
        {
            // Filled beforehand so that a decoder which cleared or partly filled the list before
            // refusing it would be caught.
            std::vector<SScanDevice> devices = {{"kept:0", "", "", ""}};
            EXPECT_FALSE(DecodeScanDevices(payload, condition, devices));
            ASSERT_EQ(1u, devices.size());
            EXPECT_EQ("kept:0", devices[0].m_kName);
        }
        else
        {
            SScanSettings settings;
            // The same check for settings, made on the current mode.
            settings.m_kMode = "kept";
            EXPECT_FALSE(DecodeScanSettings(payload, condition, settings));
            EXPECT_EQ("kept", settings.m_kMode);
        }
    }
}

// A frame's start or a read's answer that is damaged is refused; a read that
// brings more than it was asked for is no answer to it.
TEST(ScanReplies, DamagedFramesAndReadsAreRefused)
{
    const struct
    {
        const char* what;
        bool frame; // else data, asked for 4 bytes
        Build build;
    } rows[] = {
        {"a frame cut short", true, [](CScanPayloadWriter& w) { w.PutU16(0); }},
        {"a last flag that is neither", true,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             // The five numbers of the frame, in the order the frame's fields are listed in the
             // first test: format first, then the lines fourth and the depth fifth.
             for (int value : {0, 10, 10, 10, 8})
                 w.PutI32(value);
             // The flag is a whole byte but stands for yes or no, so 7 is refused instead of being
             // read as true.
             w.PutU8(7);
             w.PutI32(75);
         }},
        {"a negative resolution", true,
         [](CScanPayloadWriter& w)
         {
             w.PutU16(0);
             for (int value : {0, 10, 10, 10, 8})
                 w.PutI32(value);
             w.PutU8(1);
             w.PutI32(-75);
         }},
        {"more bytes than asked", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU8(IScanDevice::READ_DATA);
             w.PutU16(0);
             // The answer agrees with itself, 5 bytes announced and 5 brought; it is refused
             // because the read asked for 4.
             w.PutU32(5);
             for (int i = 0; i < 5; i++)
                 w.PutU8(1);
         }},
        {"a length the payload does not hold", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU8(IScanDevice::READ_DATA);
             w.PutU16(0);
             // A length of 4 is within what was asked, so here it must be held against the
             // payload, which has 1 byte left.
             w.PutU32(4);
             w.PutU8(1);
         }},
        {"an end with bytes", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU8(IScanDevice::READ_END);
             w.PutU16(0);
             // Length and bytes agree here too; what is wrong is that an end of the frame brings
             // data.
             w.PutU32(1);
             w.PutU8(1);
         }},
        {"no such kind of read", false,
         [](CScanPayloadWriter& w)
         {
             // The kind of read arrives as a plain byte, so it must be checked against the known
             // kinds before it is used as an ERead.
             w.PutU8(9);
             w.PutU16(0);
             w.PutU32(0);
         }},
        {"bytes past the length", false,
         [](CScanPayloadWriter& w)
         {
             w.PutU8(IScanDevice::READ_DATA);
             w.PutU16(0);
             w.PutU32(1);
             w.PutU8(1);
             w.PutU8(2);
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> payload = Payload(row.build);
        TW_UINT16 condition = TWCC_SUCCESS;
        if (row.frame)
        {
            SScanFrameStart start;
            EXPECT_FALSE(DecodeScanFrame(payload, condition, start));
        }
        else
        {
            IScanDevice::ERead how;
            const uint8_t* bytes = nullptr;
            size_t length = 0;
            // The 4 is the number of bytes asked for, against which the lengths in the rows are
            // chosen.
            EXPECT_FALSE(DecodeScanData(payload, 4, how, condition, bytes, length));
        }
    }
}

// The helper's conditions are the ones SANE's statuses give; any other
// number reads as a failure with no better name.
TEST(ScanReplies, OnlyTheHelpersConditionsAreTaken)
{
    EXPECT_EQ(TWCC_IOERROR, ScanConditionFromHelper(TWCC_IOERROR));
    EXPECT_EQ(TWCC_DEVICECANCEL, ScanConditionFromHelper(TWCC_DEVICECANCEL));
    // TWCC_TOOLARGE and TWCC_NODATA are conditions ReadScanFrames reaches by itself, so a helper
    // sending one must not pass for that. 0xFFFF is the largest number the 16-bit field can carry.
    for (uint32_t foreign :
         {(uint32_t)TWCC_TOOLARGE, (uint32_t)TWCC_NODATA, (uint32_t)TWCC_SHORTFRAME, 999u, 0xFFFFu})
        EXPECT_EQ(TWCC_BUMMER, ScanConditionFromHelper(foreign)) << foreign;
    TW_UINT16 condition = TWCC_SUCCESS;
    // An unknown number is no damage to the payload: decoding succeeds, and 999 comes out as
    // TWCC_BUMMER.
    ASSERT_TRUE(DecodeScanDone(Payload([](CScanPayloadWriter& w) { w.PutU16(999); }), condition));
    EXPECT_EQ(TWCC_BUMMER, condition);
}

/*
 * Checks the stream format from both sides: bytes the engine writes are compared with literal
 * ones, and hand-made records are fed to the loader. CRecords writes such records field by field,
 * with small numbers as ids and 0 for no link, so a test can build streams that Save would not
 * produce. The loader reads the records, then turns ids into pointers, and refuses the whole
 * stream if a link breaks the ownership rules. The StreamTest fixture compares live object counts
 * around each test, so a load that fails halfway must also free what it had built.
 */
#include "engine/core/Stream.h"

#include "engine/core/Image.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/core/TestClasses.h"
#include "support/FifoWatch.h"
#include "support/SeedCorpus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Hand-made streams, written field by field.
class CRecords
{
public:
    // The buffer has a fixed size and a write beyond it is an error, so the capacity must cover
    // the whole hand-made stream.
    explicit CRecords(size_t uiCapacity = 4096) { m_kStream.ResetForWrite(uiCapacity); }
    // Sixteen bytes: the four magic letters, then major version, minor version and record count.
    // The count is taken as given and not checked against the records that follow, which lets
    // tests lie about it.
    CRecords& Header(int iMajor, int iMinor, int iCount)
    {
        m_kStream.WriteBytes("KDOS", 4);
        m_kStream.WriteInt(iMajor);
        m_kStream.WriteInt(iMinor);
        m_kStream.WriteInt(iCount);
        return *this;
    }
    // The CObject part; the two later chain links only when bChains.
    CRecords& Object(const char* pcType, int iId, const char* pcName, int iControl, bool bChains,
                     int iModifier = 0, int iData = 0)
    {
        // The field order is the file format: type name, id, object name, then the ids of the
        // first control, modifier and custom datum. Changing it here would make the later tests
        // fail for the wrong reason.
        m_kStream.WriteString(pcType);
        m_kStream.WriteInt(iId);
        m_kStream.WriteString(pcName);
        m_kStream.WriteInt(iControl);
        if (bChains)
        {
            m_kStream.WriteInt(iModifier);
            m_kStream.WriteInt(iData);
        }
        return *this;
    }
    // Writes the 29 bytes that follow the CObject part: repeat type, minimum and maximum time,
    // phase, frequency, active flag, then the ids of the bound object and of the next control. The
    // object link is a back link; the next link owns.
    CRecords& Control(int iObject, int iNext)
    {
        m_kStream.WriteInt(CControl::RT_WRAP);
        m_kStream.WriteFloat(1.0f);
        m_kStream.WriteFloat(2.0f);
        m_kStream.WriteFloat(0.0f);
        m_kStream.WriteFloat(1.0f);
        m_kStream.WriteBool(true);
        m_kStream.WriteInt(iObject);
        m_kStream.WriteInt(iNext);
        return *this;
    }
    // The datum's own name is separate from the object name in the CObject part. The two values
    // and the id of the next datum follow it.
    CRecords& Data(const char* pcName, int iA, int iB, int iNext)
    {
        m_kStream.WriteString(pcName);
        m_kStream.WriteInt(iA);
        m_kStream.WriteInt(iB);
        m_kStream.WriteInt(iNext);
        return *this;
    }
    // A bare field, for records that are meant to break the layout.
    CRecords& Int(int iValue)
    {
        m_kStream.WriteInt(iValue);
        return *this;
    }
    Bytes Get() const
    {
        const Bytes& rkAll = m_kStream.GetBuffer();
        // The buffer keeps its full capacity, so it is cut at the write position. Without the cut
        // the unused tail would count as trailing bytes, and the loader refuses those.
        Bytes kBytes(rkAll.begin(), rkAll.begin() + (long)m_kStream.GetPosition());
        KeepFuzzSeed("stream", kBytes);
        return kBytes;
    }

private:
    CStream m_kStream;
};

// Root 10 with control 20 (bound to 10), modifier 30 and datum 40.
Bytes ThreeChains(int iMajor, int iMinor)
{
    // The modifier and custom-data links exist from version 1.1, value 101. Version 1.0 gives 100
    // and leaves them out; 2.0 gives 200 and has them.
    bool bChains = iMajor * 100 + iMinor >= 101;
    CRecords kRecords;
    // The modifier and datum records are written for 1.0 as well, although nothing in such a
    // stream links to them. They show that unlinked records load without harm and are then
    // dropped.
    kRecords.Header(iMajor, iMinor, 4)
        .Object("CTestObject", 10, "root", 20, bChains, 30, 40)
        .Object("CTestControl", 20, "c", 0, bChains)
        .Control(10, 0)
        .Object("CTestModifier", 30, "m", 0, bChains)
        .Control(10, 0)
        .Object("CTestData", 40, "d", 0, bChains)
        .Data("dn", 1, 2, 0);
    return kRecords.Get();
}

// Puts the low byte first by shifting, without using CStream, so expected bytes do not depend on
// the writer under test. For example 0x1234 becomes 34 12 00 00.
void AppendInt(Bytes& rkBytes, uint32_t uiValue)
{
    for (int i = 0; i < 4; ++i)
        rkBytes.push_back((uint8_t)(uiValue >> (8 * i)));
}

// A string is its length followed by its characters, with no terminating zero.
void AppendText(Bytes& rkBytes, const char* pcText)
{
    AppendInt(rkBytes, (uint32_t)std::strlen(pcText));
    rkBytes.insert(rkBytes.end(), pcText, pcText + std::strlen(pcText));
}

// Guards each test against leaks and left-over log entries, since both the log and the live count
// are shared by all tests.
class StreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestLog().clear();
        m_iLiveAtStart = TestLiveCount();
    }
    // Runs after the test's local smart pointers are gone, so an object still counted here has
    // lost its owner or sits in an owning cycle.
    void TearDown() override { EXPECT_EQ(TestLiveCount(), m_iLiveAtStart) << "objects leaked"; }

    // A load that must be refused: none back, error set, nothing left alive.
    void ExpectRefused(const Bytes& rkBytes, const char* pcWhat)
    {
        SCOPED_TRACE(pcWhat);
        CStream kStream;
        SmartPointer<CObject> spkRoot = kStream.LoadFromBuffer(rkBytes.data(), rkBytes.size());
        EXPECT_EQ(spkRoot.Get(), nullptr);
        EXPECT_FALSE(kStream.IsOk());
        // Counted while kStream still exists: a refused load must free its objects itself, not
        // leave that to the stream's destructor. Callers must therefore release their own test
        // objects before calling this.
        EXPECT_EQ(TestLiveCount(), m_iLiveAtStart);
    }

    int m_iLiveAtStart = 0;
};
} // namespace

TEST_F(StreamTest, FieldsAreLittleEndianAndReadsStopAtTheEnd)
{
    CStream kWriter;
    // The sum is the exact size of the fields below, 23 bytes, so the last one ends at the end of
    // the buffer and one more byte must fail.
    kWriter.ResetForWrite(4 + 2 + 1 + 1 + 4 + 8 + 3);
    kWriter.WriteInt(-2);
    kWriter.WriteShort(0x1234);
    kWriter.WriteByte(0xAB);
    kWriter.WriteBool(true);
    kWriter.WriteFloat(2.0f);
    const float afPair[2] = {0.5f, -1.0f};
    kWriter.WriteFloats(afPair, 2);
    kWriter.WriteBytes("xyz", 3);
    ASSERT_TRUE(kWriter.IsOk());
    EXPECT_EQ(kWriter.GetRemaining(), 0u);
    // -2 is FE FF FF FF and 0x1234 is 34 12. The floats are IEEE singles: 2.0 is 0x40000000, 0.5
    // is 0x3F000000 and -1.0 is 0xBF800000, each with its low byte first.
    const Bytes kExpected{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xAB, 0x01, 0x00, 0x00, 0x00, 0x40,
                          0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF, 'x',  'y',  'z'};
    EXPECT_EQ(kWriter.GetBuffer(), kExpected);
    kWriter.WriteByte(1);
    EXPECT_FALSE(kWriter.IsOk()) << "writing past the sized buffer";

    Bytes kBytes = kExpected;
    kBytes[7] = 0x7F; // any non-zero byte reads as true
    CStream kReader;
    kReader.ResetForRead(kBytes.data(), kBytes.size());
    EXPECT_EQ(kReader.ReadInt(), -2);
    EXPECT_EQ(kReader.ReadShort(), 0x1234);
    EXPECT_EQ(kReader.ReadByte(), 0xAB);
    EXPECT_TRUE(kReader.ReadBool());
    EXPECT_EQ(kReader.ReadFloat(), 2.0f);
    float afRead[2] = {};
    EXPECT_TRUE(kReader.ReadFloats(afRead, 2));
    EXPECT_EQ(afRead[1], -1.0f);
    char acText[3];
    EXPECT_TRUE(kReader.ReadBytes(acText, 3));
    EXPECT_TRUE(kReader.IsOk());
    // All 23 bytes are used up, so this read gives 0 and sets the error instead of returning stray
    // memory.
    EXPECT_EQ(kReader.ReadInt(), 0);
    EXPECT_FALSE(kReader.IsOk());
    // Sticky: once failed, reads give zeros even where bytes would be.
    kReader.ResetForRead(kBytes.data(), kBytes.size());
    kReader.SetError();
    // The position is back at the start, where the bytes would read as -2, so the 0 comes from the
    // error state.
    EXPECT_EQ(kReader.ReadInt(), 0);
}

TEST_F(StreamTest, StringsAndCounts)
{
    struct SCase
    {
        Bytes kBytes;
        bool bOk;
        const char* pcText; // none: no text
    };
    Bytes kHi;
    AppendText(kHi, "hi");
    Bytes kEmpty;
    AppendInt(kEmpty, 0);
    Bytes kNegative;
    AppendInt(kNegative, (uint32_t)-5);
    Bytes kTooLong;
    AppendInt(kTooLong, 3);
    kTooLong.push_back('a');
    Bytes kHuge;
    AppendInt(kHuge, 0x7FFFFFFF);
    kHuge.push_back('a');
    // A length of zero or below means no text and is no error. A length greater than the bytes
    // left is refused, whether it is 3 with one byte there or 0x7FFFFFFF, and so are two bytes
    // that cannot even hold the length.
    const SCase akCases[] = {
        {kHi, true, "hi"},          {kEmpty, true, nullptr}, {kNegative, true, nullptr},
        {kTooLong, false, nullptr}, {kHuge, false, nullptr}, {Bytes{1, 0}, false, nullptr},
    };
    for (const SCase& rkCase : akCases)
    {
        CStream kStream;
        kStream.ResetForRead(rkCase.kBytes.data(), rkCase.kBytes.size());
        // ReadString allocates the text with new[] and the caller frees it. It stays null both for
        // no text and for a failure, so the delete[] below is fine in all cases.
        char* pcText = nullptr;
        EXPECT_EQ(kStream.ReadString(pcText), rkCase.bOk);
        EXPECT_EQ(kStream.IsOk(), rkCase.bOk);
        if (rkCase.pcText)
        {
            EXPECT_STREQ(pcText, rkCase.pcText);
        }
        else
        {
            EXPECT_EQ(pcText, nullptr);
        }
        delete[] pcText;
    }

    CStream kStream;
    Bytes kEight(8, 0);
    kStream.ResetForRead(kEight.data(), kEight.size());
    // The check is count x element size against the bytes left: 2 x 4 fits in 8, 3 x 4 does not.
    // Zero elements are allowed, a negative count is not.
    EXPECT_TRUE(kStream.CheckCount(2, 4));
    EXPECT_TRUE(kStream.CheckCount(0, 4));
    EXPECT_FALSE(kStream.CheckCount(3, 4));
    kStream.ResetForRead(kEight.data(), kEight.size());
    EXPECT_FALSE(kStream.CheckCount(-1, 4));
    kStream.ResetForRead(kEight.data(), kEight.size());
    // Left uninitialised on purpose of the check below: three floats need 12 bytes and 8 are
    // there, so the call fails and must still leave a defined 0 in the output.
    float afMany[4];
    EXPECT_FALSE(kStream.ReadFloats(afMany, 3));
    EXPECT_EQ(afMany[0], 0.0f);
}

TEST_F(StreamTest, GoldenBytesOfANamedRecordAndTheHeader)
{
    CObject kObject;
    kObject.SetName("ab");
    CStream kStream;
    kStream.ResetForWrite((size_t)kObject.GetDiskUsed());
    kObject.Save(kStream);
    ASSERT_TRUE(kStream.IsOk());

    // The type name with its length comes first, then the id. Ids are stored plus one, which keeps
    // 0 free to mean no link.
    Bytes kExpected{7, 0, 0, 0, 'C', 'O', 'b', 'j', 'e', 'c', 't'};
    AppendInt(kExpected, (uint32_t)kObject.GetObjectId() + 1);
    kExpected.insert(kExpected.end(), {2, 0, 0, 0, 'a', 'b'});
    // Twelve zero bytes are the three empty links: control, modifier and custom data.
    kExpected.insert(kExpected.end(), 12, 0);
    EXPECT_EQ(kStream.GetBuffer(), kExpected);

    // The controller part follows the CObject part in its fixed order.
    CTestObject kOwner("o");
    CTestControl* pkControl = new CTestControl("c");
    pkControl->m_eRepeatType = CControl::RT_WRAP;
    pkControl->m_fMinTime = 2.0f;
    pkControl->m_fMaxTime = 4.0f;
    pkControl->m_fPhase = 0.5f;
    pkControl->m_fFrequency = 3.0f;
    pkControl->m_bActive = false;
    CTestControl* pkNext = new CTestControl("n");
    pkControl->m_spkNext = pkNext;
    kOwner.AttachControl(pkControl);
    kStream.ResetForWrite((size_t)pkControl->GetDiskUsed());
    pkControl->Save(kStream);
    ASSERT_TRUE(kStream.IsOk());
    // The controller part is the last 29 bytes: 4 for the repeat type, 16 for four floats, 1 for
    // the active flag and 8 for two links. Taking the tail avoids spelling out the CObject part
    // again.
    Bytes kTail(kStream.GetBuffer().end() - 29, kStream.GetBuffer().end());
    Bytes kControlPart{1,    0, 0, 0, 0,    0, 0, 0x40, 0,    0, 0x80,
                       0x40, 0, 0, 0, 0x3F, 0, 0, 0x40, 0x40, 0};
    AppendInt(kControlPart, (uint32_t)kOwner.GetObjectId() + 1);
    AppendInt(kControlPart, (uint32_t)pkNext->GetObjectId() + 1);
    EXPECT_EQ(kTail, kControlPart);

    Bytes kSaved;
    CStream kWriter;
    ASSERT_TRUE(kWriter.SaveToBuffer(&kObject, kSaved));
    // The writer stamps version 2.0 and a count of 1 after the magic letters. The record follows
    // with no padding, byte for byte as Save alone writes it.
    const Bytes kHeader{'K', 'D', 'O', 'S', 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(kSaved.size(), CStream::HEADER_SIZE + kExpected.size());
    EXPECT_EQ(Bytes(kSaved.begin(), kSaved.begin() + 16), kHeader);
    EXPECT_EQ(Bytes(kSaved.begin() + 16, kSaved.end()), kExpected);
}

TEST_F(StreamTest, EveryConcreteClassRoundTrips)
{
    // A null name and an empty one are the same in a stream, a length of 0, so both must load back
    // as null.
    for (const char* pcName : {(const char*)nullptr, "", "named"})
    {
        SCOPED_TRACE(pcName ? pcName : "(unnamed)");
        CTestObject kObject(pcName);
        ExpectStreamRoundTrip(kObject, [](const CTestObject&, const CTestObject&) {});
    }

    CTestControl kControl("ctl");
    kControl.m_eRepeatType = CControl::RT_CYCLE;
    kControl.m_fMinTime = -1.5f;
    kControl.m_fMaxTime = 8.0f;
    kControl.m_fPhase = 0.25f;
    kControl.m_fFrequency = 30.0f;
    kControl.m_bActive = false;
    auto kSameControl = [](const CControl& rkA, const CControl& rkB)
    {
        EXPECT_EQ(rkB.m_eRepeatType, rkA.m_eRepeatType);
        EXPECT_EQ(rkB.m_fMinTime, rkA.m_fMinTime);
        EXPECT_EQ(rkB.m_fMaxTime, rkA.m_fMaxTime);
        EXPECT_EQ(rkB.m_fPhase, rkA.m_fPhase);
        EXPECT_EQ(rkB.m_fFrequency, rkA.m_fFrequency);
        EXPECT_EQ(rkB.m_bActive, rkA.m_bActive);
        // The saved control was not attached to anything, so its object link is 0 and must load as
        // null.
        EXPECT_EQ(rkB.m_pkObject, nullptr);
    };
    ExpectStreamRoundTrip(kControl, kSameControl);
    CTestModifier kModifier("mod");
    kModifier.m_fPhase = 4.0f;
    // The comparison takes CControl references, so it serves the modifier too.
    ExpectStreamRoundTrip(kModifier, kSameControl);

    CTestData kData("data");
    // This overload sets the datum's own name and its first value. The object name "data" has to
    // survive beside it, which ExpectStreamRoundTrip checks.
    kData.SetName("payload", -7);
    kData.SetValueB(99);
    ExpectStreamRoundTrip(kData,
                          [](const CTestData& rkA, const CTestData& rkB)
                          {
                              EXPECT_STREQ(rkB.GetDataName(), "payload");
                              EXPECT_EQ(rkB.m_iValueA, -7);
                              EXPECT_EQ(rkB.m_iValueB, 99);
                          });
}

// Six objects hang together by control, modifier and next links. The test looks at the saved ids
// first and then at the loaded pointers, so a wrong result can be pinned on the writer or the
// loader.
TEST_F(StreamTest, StructureRoundTripsWithChainsAndBackLinks)
{
    SmartPointer<CTestObject> spkRoot = new CTestObject("root");
    spkRoot->AttachControl(new CTestControl("c1"));
    spkRoot->AttachControl(new CTestControl("c2"));
    CTestModifier* pkModifier = new CTestModifier("m1");
    pkModifier->m_spkNext = new CTestControl("after");
    spkRoot->AttachModifier(pkModifier);
    // A control of a control: its object is the first control.
    spkRoot->GetFirstControl()->AttachControl(new CTestControl("inner"));

    CStream kWriter;
    Bytes kBytes;
    ASSERT_TRUE(kWriter.SaveToBuffer(spkRoot, kBytes));
    EXPECT_EQ(kWriter.GetObjectList().size(), 6u);

    // The root's record carries custom-data link 0.
    CStream kPeek;
    // Starts behind the header, at the root's record, and reads the fields in the order Save wrote
    // them. A missed read would shift the later ones.
    kPeek.ResetForRead(kBytes.data() + CStream::HEADER_SIZE, kBytes.size() - CStream::HEADER_SIZE);
    char* pcText = nullptr;
    kPeek.ReadString(pcText);
    EXPECT_STREQ(pcText, "CTestObject");
    delete[] pcText;
    EXPECT_EQ(kPeek.ReadInt(), spkRoot->GetObjectId() + 1);
    pcText = nullptr;
    kPeek.ReadString(pcText);
    delete[] pcText;
    EXPECT_EQ(kPeek.ReadInt(), spkRoot->GetFirstControl()->GetObjectId() + 1);
    EXPECT_EQ(kPeek.ReadInt(), pkModifier->GetObjectId() + 1);
    EXPECT_EQ(kPeek.ReadInt(), 0);

    CStream kReader;
    SmartPointer<CObject> spkLoaded = kReader.LoadFromBuffer(kBytes.data(), kBytes.size());
    ASSERT_NE(spkLoaded.Get(), nullptr);
    EXPECT_STREQ(spkLoaded->GetName(), "root");
    EXPECT_EQ(spkLoaded->GetFirstCustomData(), nullptr);

    CControl* pkC1 = spkLoaded->GetFirstControl();
    ASSERT_NE(pkC1, nullptr);
    CControl* pkC2 = pkC1->m_spkNext;
    ASSERT_NE(pkC2, nullptr);
    EXPECT_STREQ(pkC1->GetName(), "c1");
    EXPECT_STREQ(pkC2->GetName(), "c2");
    EXPECT_EQ(pkC2->m_spkNext.Get(), nullptr);
    EXPECT_EQ(pkC1->m_pkObject, spkLoaded.Get());
    EXPECT_EQ(pkC2->m_pkObject, spkLoaded.Get());
    ASSERT_NE(pkC1->GetFirstControl(), nullptr);
    EXPECT_STREQ(pkC1->GetFirstControl()->GetName(), "inner");
    // The back link of "inner" leads to c1, not to the root: a control belongs to the object whose
    // chain it is in.
    EXPECT_EQ(pkC1->GetFirstControl()->m_pkObject, pkC1);

    CModifier* pkM = spkLoaded->GetFirstModifier();
    ASSERT_NE(pkM, nullptr);
    EXPECT_EQ(pkM->GetType(), &CTestModifier::ms_kType);
    ASSERT_NE(pkM->m_spkNext.Get(), nullptr);
    EXPECT_STREQ(pkM->m_spkNext->GetName(), "after");
    EXPECT_EQ(pkM->m_spkNext->m_pkObject, spkLoaded.Get());

    spkLoaded->Update(1.0f);
    // Controls run before modifiers, each chain in order. Neither "inner" nor "after" appears in
    // the log of the root's update.
    EXPECT_EQ(TestLog(), (std::vector<std::string>{"U:c1@1", "U:c2@1", "U:m1@1"}));
}

// The same four records are read under three versions. If the loader expected the two later links
// in a 1.0 stream, it would take the next record's first bytes for ids.
TEST_F(StreamTest, VersionDecidesWhichChainLinksAreRead)
{
    struct SCase
    {
        int iMajor, iMinor;
        bool bChains;
    };
    for (const SCase& rkCase : {SCase{1, 0, false}, SCase{1, 1, true}, SCase{2, 0, true}})
    {
        SCOPED_TRACE(rkCase.iMajor * 100 + rkCase.iMinor);
        Bytes kBytes = ThreeChains(rkCase.iMajor, rkCase.iMinor);
        CStream kStream;
        SmartPointer<CObject> spkRoot = kStream.LoadFromBuffer(kBytes.data(), kBytes.size());
        ASSERT_NE(spkRoot.Get(), nullptr);
        EXPECT_EQ(kStream.GetVersion().GetValue(), rkCase.iMajor * 100 + rkCase.iMinor);
        ASSERT_NE(spkRoot->GetFirstControl(), nullptr);
        EXPECT_STREQ(spkRoot->GetFirstControl()->GetName(), "c");
        EXPECT_EQ(spkRoot->GetFirstControl()->m_pkObject, spkRoot.Get());
        EXPECT_EQ(spkRoot->GetFirstModifier() != nullptr, rkCase.bChains);
        EXPECT_EQ(spkRoot->GetFirstCustomData() != nullptr, rkCase.bChains);
        if (rkCase.bChains)
        {
            EXPECT_STREQ(spkRoot->GetFirstCustomData()->GetDataName(), "dn");
            EXPECT_EQ(spkRoot->GetFirstCustomData()->m_iValueB, 2);
        }
    }
    // Records the root does not keep are freed with the loader.
    EXPECT_EQ(TestLiveCount(), m_iLiveAtStart);
}

// Saving depends on this list: each reachable object gets one record. An object listed twice would
// be written twice, and one that did not stop at a repeat could send the walk round in circles.
TEST_F(StreamTest, RegisterListsEachReachableObjectOnce)
{
    CTestObject kRoot("r");
    CTestControl* pkC1 = new CTestControl("c1");
    CTestControl* pkShared = new CTestControl("shared");
    CTestData* pkData = new CTestData("d");
    kRoot.AttachControl(pkC1);
    kRoot.AttachCustomData(pkData);
    pkData->AttachControl(pkShared);
    // Set directly, so "shared" stays bound to the datum while c1 owns it as well.
    pkC1->m_spkNext = pkShared; // reachable along two paths

    CStream kStream;
    EXPECT_TRUE(kRoot.Register(kStream));
    // The walk goes deep first: c1 leads to "shared" before the root's custom data is reached. The
    // datum's own link to it then finds it already listed.
    std::vector<CObject*> kExpected{&kRoot, pkC1, pkShared, pkData};
    EXPECT_EQ(kStream.GetObjectList(), kExpected);
    // False means already listed, and the walk stops there without adding anything.
    EXPECT_FALSE(kRoot.Register(kStream));
    EXPECT_FALSE(pkShared->Register(kStream));
    EXPECT_EQ(kStream.GetObjectList(), kExpected);
}

TEST_F(StreamTest, DuplicateAndUnknownLinkIds)
{
    // Control 20 appears twice: links reach the first. Datum link 77 names
    // nothing: it stays empty.
    CRecords kRecords;
    kRecords.Header(2, 0, 3)
        .Object("CTestObject", 10, "root", 20, true, 0, 77)
        .Object("CTestControl", 20, "first", 0, true)
        .Control(10, 0)
        .Object("CTestData", 40, "second", 0, true)
        .Data(nullptr, 0, 0, 0);
    Bytes kBytes = kRecords.Get();
    CStream kStream;
    SmartPointer<CObject> spkRoot = kStream.LoadFromBuffer(kBytes.data(), kBytes.size());
    ASSERT_NE(spkRoot.Get(), nullptr);
    ASSERT_NE(spkRoot->GetFirstControl(), nullptr);
    EXPECT_STREQ(spkRoot->GetFirstControl()->GetName(), "first");
    EXPECT_EQ(spkRoot->GetFirstModifier(), nullptr);
    EXPECT_EQ(spkRoot->GetFirstCustomData(), nullptr);

    // Both controls carry id 20. The second is read but no link reaches it, so it must neither
    // replace the first nor be chained behind it.
    CRecords kTwice;
    kTwice.Header(2, 0, 3)
        .Object("CTestObject", 10, "root", 20, true, 0, 0)
        .Object("CTestControl", 20, "first", 0, true)
        .Control(10, 0)
        .Object("CTestControl", 20, "again", 0, true)
        .Control(10, 0);
    kBytes = kTwice.Get();
    spkRoot = kStream.LoadFromBuffer(kBytes.data(), kBytes.size());
    ASSERT_NE(spkRoot.Get(), nullptr);
    EXPECT_STREQ(spkRoot->GetFirstControl()->GetName(), "first");
    EXPECT_EQ(spkRoot->GetFirstControl()->m_spkNext.Get(), nullptr);
}

TEST_F(StreamTest, MalformedStreamsAreRefusedWithoutLeaks)
{
    Bytes kGood = ThreeChains(2, 0);
    {
        CStream kStream;
        // The unchanged stream has to load first; otherwise the refusals below would prove nothing
        // about the damage done to it.
        ASSERT_NE(kStream.LoadFromBuffer(kGood.data(), kGood.size()).Get(), nullptr);
    }
    // Every truncation of a good stream.
    for (size_t uiCut = 0; uiCut < kGood.size(); ++uiCut)
    {
        Bytes kCut(kGood.begin(), kGood.begin() + (long)uiCut);
        ExpectRefused(kCut, ("cut at " + std::to_string(uiCut)).c_str());
    }
    Bytes kTrailing = kGood;
    kTrailing.push_back(0);
    ExpectRefused(kTrailing, "trailing byte");

    Bytes kMagic = kGood;
    kMagic[0] = 'X';
    ExpectRefused(kMagic, "magic");

    struct SHeaderCase
    {
        int iMajor, iMinor, iCount;
        const char* pcWhat;
    };
    // The record behind each header is well formed, so the header alone is the reason for refusal.
    // The version value is major x 100 + minor: 21474837 x 100 = 2147483700, just above the 32-bit
    // limit of 2147483647. For major 0x7FFFFFFF with minor 99 the value would wrap to -1 and look
    // older than 2.0.
    for (const SHeaderCase& rkCase :
         {SHeaderCase{3, 0, 1, "newer version"}, SHeaderCase{0, 9, 1, "version 0.9"},
          SHeaderCase{1, -1, 1, "negative minor"}, SHeaderCase{2, 0, 0, "no records"},
          SHeaderCase{2, 0, -1, "negative count"},
          SHeaderCase{2, 0, 0x7FFFFFFF, "count beyond the buffer"},
          SHeaderCase{0x7FFFFFFF, 99, 1, "major too large to compare in 32 bits"},
          SHeaderCase{21474837, 0, 1, "major whose value just passes 32 bits"}})
    {
        CRecords kRecords;
        kRecords.Header(rkCase.iMajor, rkCase.iMinor, rkCase.iCount)
            .Object("CTestObject", 10, "root", 0, true);
        ExpectRefused(kRecords.Get(), rkCase.pcWhat);
    }

    {
        CRecords kRecords;
        // The wrong name has the right length, so the fields after it still line up and the name
        // itself is what fails.
        kRecords.Header(2, 0, 2)
            .Object("CTestObject", 10, "root", 20, true)
            .Object("CTestXontrol", 20, "c", 0, true)
            .Control(10, 0);
        ExpectRefused(kRecords.Get(), "unknown type name");
    }
    {
        CRecords kRecords;
        // CControl is a known class but cannot be created, so finding the type by name is not
        // enough to build a record.
        kRecords.Header(2, 0, 2)
            .Object("CTestObject", 10, "root", 20, true)
            .Object("CControl", 20, "c", 0, true)
            .Control(10, 0);
        ExpectRefused(kRecords.Get(), "abstract type name");
    }
    {
        CRecords kRecords;
        // A string length of -1 reads as no text without an error, so the loader has to reject the
        // missing type name as a separate step.
        kRecords.Header(2, 0, 1).Int(-1).Int(10).Int(0).Int(0).Int(0).Int(0);
        ExpectRefused(kRecords.Get(), "no type name");
    }
    {
        CRecords kRecords;
        // The first bare field stands where the datum's name length belongs. It is far larger than
        // the rest of the stream, and the fields after it complete the record's layout.
        kRecords.Header(2, 0, 2)
            .Object("CTestObject", 10, "root", 0, true, 0, 40)
            .Object("CTestData", 40, "d", 0, true)
            .Int(0x7FFFFFF0)
            .Int(0)
            .Int(0)
            .Int(0);
        ExpectRefused(kRecords.Get(), "string length beyond the buffer");
    }
}

TEST_F(StreamTest, LinksToObjectsOfTheWrongKindAreRefused)
{
    {
        // The root's control link names a plain object that the modifier is
        // bound to: taken as kept, the object would be freed under the
        // modifier.
        CRecords kRecords;
        kRecords.Header(2, 0, 3)
            .Object("CTestObject", 10, "root", 11, true, 30, 0)
            .Object("CTestModifier", 30, "m", 0, true)
            .Control(11, 0)
            .Object("CTestObject", 11, "loose", 0, true);
        ExpectRefused(kRecords.Get(), "control chain naming a plain object");
    }
    {
        CRecords kRecords;
        // Record 40 exists but is no modifier. An id that names nothing leaves the link empty,
        // while an id of the wrong kind fails the load, since the pointer would be used as a type
        // it is not.
        kRecords.Header(2, 0, 2)
            .Object("CTestObject", 10, "root", 0, true, 40, 0)
            .Object("CTestData", 40, "d", 0, true)
            .Data(nullptr, 0, 0, 0);
        ExpectRefused(kRecords.Get(), "modifier chain naming a datum");
    }
    {
        CRecords kRecords;
        kRecords.Header(2, 0, 2)
            .Object("CTestObject", 10, "root", 0, true, 0, 20)
            .Object("CTestControl", 20, "c", 0, true)
            .Control(10, 0);
        ExpectRefused(kRecords.Get(), "custom-data chain naming a control");
    }
    {
        CRecords kRecords;
        // Next links inside a control record get the same type check as the first links in the
        // CObject part.
        kRecords.Header(2, 0, 3)
            .Object("CTestObject", 10, "root", 20, true)
            .Object("CTestControl", 20, "c", 0, true)
            .Control(10, 40)
            .Object("CTestData", 40, "d", 0, true)
            .Data(nullptr, 0, 0, 0);
        ExpectRefused(kRecords.Get(), "next control naming a datum");
    }
}

// Owning links are counted references, so a ring of them would keep itself alive after the root is
// released. The loader must find such rings of any length before it hands the root back.
TEST_F(StreamTest, OwningCyclesAndDanglingBackLinksAreRefused)
{
    {
        CRecords kRecords;
        kRecords.Header(2, 0, 2)
            .Object("CTestObject", 10, "root", 20, true)
            .Object("CTestControl", 20, "c", 0, true)
            .Control(10, 20);
        ExpectRefused(kRecords.Get(), "control followed by itself");
    }
    {
        CRecords kRecords;
        kRecords.Header(2, 0, 3)
            .Object("CTestObject", 10, "root", 20, true)
            .Object("CTestControl", 20, "a", 0, true)
            .Control(10, 30)
            .Object("CTestControl", 30, "b", 0, true)
            .Control(10, 20);
        ExpectRefused(kRecords.Get(), "two controls following each other");
    }
    {
        CRecords kRecords;
        // The ring runs through the control's own first-control link here, not through its next
        // link.
        kRecords.Header(2, 0, 2)
            .Object("CTestObject", 10, "root", 20, true)
            .Object("CTestControl", 20, "c", 20, true)
            .Control(10, 0);
        ExpectRefused(kRecords.Get(), "control in its own control chain");
    }
    {
        CRecords kRecords;
        // The ring mixes two kinds of link: 40 owns 41 as its custom data, and 41 owns 40 as its
        // next datum. A check of one chain at a time would miss it.
        kRecords.Header(2, 0, 2)
            .Object("CTestData", 40, "root", 0, true, 0, 41)
            .Data(nullptr, 0, 0, 0)
            .Object("CTestData", 41, "d", 0, true, 0, 0)
            .Data(nullptr, 0, 0, 40);
        ExpectRefused(kRecords.Get(), "custom data owning each other");
    }
    {
        // The control's object is a record that nothing keeps.
        CRecords kRecords;
        // Record 11 has no owner and is freed after loading. The control's object pointer does not
        // own it, so it would be left pointing at freed memory.
        kRecords.Header(2, 0, 3)
            .Object("CTestObject", 10, "root", 20, true)
            .Object("CTestControl", 20, "c", 0, true)
            .Control(11, 0)
            .Object("CTestObject", 11, "loose", 0, true);
        ExpectRefused(kRecords.Get(), "back link to a record that is freed");
    }
}

namespace
{
// Root 1 holding a chain of iCount controls, listed head first (as the
// writer lists it) or tail first.
Bytes ControlChain(int iCount, bool bHeadFirst)
{
    // A control record takes 66 bytes here: 37 for the CObject part and 29 for the controller
    // part. The header and root take 55, so 128 per control is enough even for a single one.
    CRecords kRecords(128 * (size_t)iCount);
    kRecords.Header(2, 0, iCount + 1).Object("CTestObject", 1, "root", 2, true);
    for (int i = 0; i < iCount; ++i)
    {
        // Controls get ids 2 to iCount + 1. With three of them, head first lists 2, 3, 4 and tail
        // first 4, 3, 2.
        int iId = bHeadFirst ? 2 + i : 1 + iCount - i;
        // The next link goes to the following id and the last id ends the chain, so both orders
        // describe the same structure.
        int iNext = iId == 1 + iCount ? 0 : iId + 1;
        kRecords.Object("CTestControl", iId, "c", 0, true).Control(1, iNext);
    }
    return kRecords.Get();
}
} // namespace

// Owning links are followed by recursion when objects are searched, saved or freed, so the loader
// limits their depth to protect the call stack. The limit lies somewhere from 4000 up to below
// 5000 controls.
TEST_F(StreamTest, LongChainsLoadUpToTheDepthLimitAndStayUsable)
{
    Bytes kBytes = ControlChain(4000, true);
    CStream kStream;
    SmartPointer<CObject> spkRoot = kStream.LoadFromBuffer(kBytes.data(), kBytes.size());
    ASSERT_NE(spkRoot.Get(), nullptr);
    int iLength = 0;
    for (CControl* pk = spkRoot->GetFirstControl(); pk; pk = pk->m_spkNext)
        ++iLength;
    EXPECT_EQ(iLength, 4000);
    // The recursive walks get through the whole chain.
    EXPECT_EQ(spkRoot->FindObject("nowhere", nullptr, false), nullptr);
    Bytes kSaved;
    EXPECT_TRUE(kStream.SaveToBuffer(spkRoot, kSaved));
    // The root and its 4000 controls, each listed once.
    EXPECT_EQ(kStream.GetObjectList().size(), 4001u);
    // Releasing the root frees the whole chain. It has to happen before ExpectRefused, which
    // expects the live count to be back at its starting value.
    spkRoot = nullptr;
    EXPECT_EQ(TestLiveCount(), m_iLiveAtStart);

    ExpectRefused(ControlChain(5000, true), "owning links nested too deep");
}

// 1500 controls are well within the depth that loads when listed head first, so the order alone
// causes the refusal. Walking the rest of the chain for each record would add up to about 1500 x
// 1499 / 2, or 1.1 million steps.
TEST_F(StreamTest, HostileRecordOrderStopsTheCycleCheck)
{
    // Listed tail first, each cycle check would walk the rest of the chain;
    // the check stops at its work limit and the load is refused instead of
    // taking quadratic time.
    ExpectRefused(ControlChain(1500, false), "tail first");
}

TEST_F(StreamTest, LoadFailsCleanlyWhenNoIdIsFree)
{
    Bytes kBytes = ThreeChains(2, 0);
    // The mark is static state shared by all objects, so it is set just around the load and
    // cleared before the results are checked.
    CObject::MarkIdTableFullForTest(true);
    CStream kStream;
    SmartPointer<CObject> spkRoot = kStream.LoadFromBuffer(kBytes.data(), kBytes.size());
    CObject::MarkIdTableFullForTest(false);
    EXPECT_EQ(spkRoot.Get(), nullptr);
    EXPECT_FALSE(kStream.IsOk());
}

TEST_F(StreamTest, FilesRoundTripAndSetTheFolder)
{
    CTempFolder kFolder("kdstream");
    ASSERT_FALSE(kFolder.Path().empty());
    const std::filesystem::path kDir = kFolder.Path();
    std::string kPath = (kDir / "scene.kds").string();

    CTestObject kRoot("root");
    kRoot.AttachCustomData(new CTestData("d"));
    CStream kWriter;
    ASSERT_TRUE(kWriter.SaveToFile(&kRoot, kPath.c_str()));

    CStream kReader;
    SmartPointer<CObject> spkLoaded = kReader.LoadFromFile(kPath.c_str());
    ASSERT_NE(spkLoaded.Get(), nullptr);
    EXPECT_STREQ(spkLoaded->GetFirstCustomData()->GetName(), "d");
    // The folder is kept with a trailing slash, so a linked file name can be put straight behind
    // it.
    EXPECT_EQ(std::string(kReader.GetFolder()), kDir.string() + "/");

    CStream kMissing;
    EXPECT_EQ(kMissing.LoadFromFile((kDir / "none.kds").c_str()).Get(), nullptr);
    EXPECT_FALSE(kMissing.IsOk());
    // A missing directory makes saving return false; it is not created on the way.
    EXPECT_FALSE(kWriter.SaveToFile(&kRoot, (kDir / "no" / "such.kds").c_str()));
}

// Opening a FIFO for reading normally blocks until some process opens it for writing, so a plain
// open would hang the load. CFifoWatch runs the call and reports whether it came back without
// waiting.
TEST_F(StreamTest, FifosAreRefusedWithoutWaiting)
{
    CTempFolder kFolder("kdfifo");
    ASSERT_FALSE(kFolder.Path().empty());
    const std::filesystem::path kDir = kFolder.Path();

    // A stream file that is a FIFO.
    CFifoWatch kStreamFifo((kDir / "scene.kds").string());
    ASSERT_TRUE(kStreamFifo.IsMade());
    CStream kReader;
    EXPECT_TRUE(kStreamFifo.ReturnsWithoutWaiting(
        [&] { EXPECT_EQ(kReader.LoadFromFile(kStreamFifo.Path().c_str()).Get(), nullptr); }));
    EXPECT_FALSE(kReader.IsOk());

    // A picture linked from a stream, by a drive path (looked for first as it
    // stands) and beside the stream, that is a FIFO: the image stays empty.
    CFifoWatch kPictureFifo((kDir / "wall.jpg").string());
    ASSERT_TRUE(kPictureFifo.IsMade());
    // The two names take different routes to the same FIFO: the full path is tried as it stands,
    // the bare name is looked up in the stream's folder.
    for (std::string kName : {kPictureFifo.Path(), std::string("wall.jpg")})
    {
        SCOPED_TRACE(kName);
        SmartPointer<KD::CImage> spkLinked = new KD::CImage;
        spkLinked->SetFileName(kName.c_str());
        std::vector<uint8_t> kBytes;
        CStream kWriter;
        ASSERT_TRUE(kWriter.SaveToBuffer(spkLinked, kBytes));
        spkLinked->SetFileName(nullptr);
        CStream kLinking;
        // LoadFromBuffer has no path to take a folder from, so it is set by hand in the form
        // LoadFromFile leaves it.
        kLinking.SetFolder((kDir.string() + "/").c_str());
        SmartPointer<CObject> spkLoaded;
        EXPECT_TRUE(kPictureFifo.ReturnsWithoutWaiting(
            [&] { spkLoaded = kLinking.LoadFromBuffer(kBytes.data(), kBytes.size()); }));
        KD::CImage* pkImage = KdDynamicCast<KD::CImage>(spkLoaded.Get());
        // An unusable picture does not fail the stream: the image object must come back, just
        // without pixels.
        ASSERT_NE(pkImage, nullptr);
        EXPECT_FALSE(pkImage->HasPixels());
    }
}

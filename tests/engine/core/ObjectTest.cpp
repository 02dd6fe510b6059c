/*
 * Tests the object base: id allocation, reference counting, type records, and the three chains of
 * controls, modifiers and custom data. Chains are singly linked through m_spkNext, where a link
 * owns the next member, while m_pkObject points from a control back to its object without owning
 * it. The test classes write to the shared TestLog when they are updated, relinked or destroyed,
 * and the tests compare that text to check the order of calls. DeepCopy and the later relink pass
 * share one CCopyMap from source id to copy.
 */
#include "engine/core/Object.h"

#include "engine/core/TestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Gives a test an empty log and checks afterwards that no test object is left over. Stack objects
// and smart pointers of the test body are gone by the time TearDown counts, so what remains is a
// leak or a reference cycle.
class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestLog().clear();
        // The count is compared with this starting value, because objects may already exist when
        // the test begins.
        m_iLiveAtStart = TestLiveCount();
    }
    void TearDown() override { EXPECT_EQ(TestLiveCount(), m_iLiveAtStart) << "objects leaked"; }
    int m_iLiveAtStart = 0;
};

std::vector<std::string> ControlNames(const CObject& rkObject)
{
    std::vector<std::string> kNames;
    // The limit of 100 ends the walk if a faulty attachment has closed the chain into a loop, so
    // the test fails on the names and does not hang.
    for (CControl* pk = rkObject.GetFirstControl(); pk && kNames.size() < 100; pk = pk->m_spkNext)
        kNames.push_back(TestLabel(pk));
    return kNames;
}

std::vector<std::string> ModifierChainNames(const CObject& rkObject)
{
    std::vector<std::string> kNames;
    // Walks with CControl pointers, because a chain of modifiers can also carry plain controls
    // behind them.
    for (CControl* pk = rkObject.GetFirstModifier(); pk && kNames.size() < 100; pk = pk->m_spkNext)
        kNames.push_back(TestLabel(pk));
    return kNames;
}

std::vector<std::string> DataNames(const CObject& rkObject)
{
    std::vector<std::string> kNames;
    for (CCustomData* pk = rkObject.GetFirstCustomData(); pk && kNames.size() < 100;
         pk = pk->m_spkNext)
        kNames.push_back(TestLabel(pk));
    return kNames;
}

using Names = std::vector<std::string>;
} // namespace

TEST_F(ObjectTest, IdsComeFromTheCursorAndAreNotReusedUntilTheScanWraps)
{
    int iStart = CObject::GetIdCursor();
    // Three ids are taken below before the cursor is moved by hand, so the table must have room
    // for them without wrapping.
    ASSERT_LT(iStart + 3, CObject::ID_TABLE_SIZE);
    ASSERT_FALSE(CObject::IsIdInUse(iStart + 1));

    auto pkFirst = std::make_unique<CObject>();
    auto pkSecond = std::make_unique<CObject>();
    int iFirst = pkFirst->GetObjectId();
    EXPECT_EQ(pkSecond->GetObjectId(), iFirst + 1);
    EXPECT_TRUE(CObject::IsIdInUse(iFirst));

    pkFirst.reset();
    EXPECT_FALSE(CObject::IsIdInUse(iFirst));
    CObject kThird;
    // The cursor rests on the id handed out last, which pkSecond still uses, so the scan goes
    // forward from there and does not return to iFirst.
    EXPECT_EQ(kThird.GetObjectId(), iFirst + 2) << "a freed id is not taken before the wrap";

    // Past the last entry the scan wraps to 0 and takes the first free id.
    CObject::SetIdCursorForTest(CObject::ID_TABLE_SIZE - 1);
    ASSERT_FALSE(CObject::IsIdInUse(CObject::ID_TABLE_SIZE - 1));
    CObject kLast;
    // The scan begins at the cursor's own entry, not behind it, so the last id is handed out
    // before the wrap.
    EXPECT_EQ(kLast.GetObjectId(), CObject::ID_TABLE_SIZE - 1);
    // Objects from elsewhere may hold low ids, so the lowest free one is looked up here and not
    // assumed to be 0.
    int iExpected = 0;
    while (CObject::IsIdInUse(iExpected))
        ++iExpected;
    CObject kWrapped;
    EXPECT_EQ(kWrapped.GetObjectId(), iExpected);
    // After an allocation the cursor stays on the id just given. If that object died at once, the
    // next one could get the same id.
    EXPECT_EQ(CObject::GetIdCursor(), iExpected);
}

TEST_F(ObjectTest, FullIdTableGivesAnInvalidObjectThatIsRefusedEverywhere)
{
    // Created before the table is marked full, so the owner is valid and a refusal below can come
    // just from the object being attached.
    CTestObject kOwner("owner");
    CObject::MarkIdTableFullForTest(true);
    auto pkInvalid = std::make_unique<CTestControl>("late");
    auto pkInvalidData = std::make_unique<CTestData>("lateData");
    // The mark is lifted before the checks. The two objects stay invalid, since their id was
    // settled at construction.
    CObject::MarkIdTableFullForTest(false);

    EXPECT_FALSE(pkInvalid->IsValid());
    EXPECT_EQ(pkInvalid->GetObjectId(), CObject::INVALID_ID);
    // The unique_ptr keeps ownership. If the attachment succeeded, the chain would own the control
    // as well and it would be deleted twice.
    EXPECT_FALSE(kOwner.AttachControl(pkInvalid.get()));
    EXPECT_FALSE(kOwner.AttachCustomData(pkInvalidData.get()));
    EXPECT_EQ(kOwner.GetFirstControl(), nullptr);

    // Once ids are free again new objects are valid, and the invalid one's
    // destruction frees no one else's id.
    int iOwnerId = kOwner.GetObjectId();
    pkInvalid.reset();
    pkInvalidData.reset();
    // The owner's id stays taken, so destroying an object with INVALID_ID must not release an
    // entry of the table.
    EXPECT_TRUE(CObject::IsIdInUse(iOwnerId));
    CObject kAfter;
    EXPECT_TRUE(kAfter.IsValid());
}

TEST_F(ObjectTest, CopyConstructorCopiesTheNameOnly)
{
    SmartPointer<CTestObject> spkSource = new CTestObject("source");
    spkSource->AttachControl(new CTestControl("c"));
    spkSource->AttachCustomData(new CTestData("d"));
    spkSource->IncrementUpdateCount();
    spkSource->SetPending(true);

    // The source carries chains, an update count, a pending flag and a reference, so anything
    // copied beyond the name shows below.
    CTestObject kCopy(*spkSource);
    EXPECT_STREQ(kCopy.GetName(), "source");
    // Compares addresses, not text: the copy needs its own buffer, since either object may be
    // destroyed first.
    EXPECT_NE(kCopy.GetName(), spkSource->GetName());
    EXPECT_NE(kCopy.GetObjectId(), spkSource->GetObjectId());
    EXPECT_EQ(kCopy.GetFirstControl(), nullptr);
    EXPECT_EQ(kCopy.GetFirstModifier(), nullptr);
    EXPECT_EQ(kCopy.GetFirstCustomData(), nullptr);
    // References belong to the pointers that hold the source, so the new object starts at 0. It
    // lives on the stack and must not be given to a SmartPointer.
    EXPECT_EQ(kCopy.GetRefCount(), 0);
    EXPECT_EQ(kCopy.GetUpdateCount(), 0);
    EXPECT_FALSE(kCopy.IsPending());
    EXPECT_EQ(spkSource->GetRefCount(), 1);
}

TEST_F(ObjectTest, SmartPointerCountsReferencesAndTheLastReleaseDeletes)
{
    // A new object has a count of 0, and the first SmartPointer raises it to 1.
    CTestObject* pkObject = new CTestObject("x");
    {
        SmartPointer<CObject> spkA = pkObject;
        SmartPointer<CObject> spkB = spkA;
        EXPECT_EQ(pkObject->GetRefCount(), 2);
        spkB.Assign(pkObject); // the object already held: nothing changes
        EXPECT_EQ(pkObject->GetRefCount(), 2);
        spkB = nullptr;
        EXPECT_EQ(pkObject->GetRefCount(), 1);
        // The empty log shows that dropping one of two references did not delete the object.
        EXPECT_TRUE(TestLog().empty());
    }
    EXPECT_EQ(TestLog(), Names{"~x"});

    // Assigning an object that only the old one keeps alive must not free it.
    SmartPointer<CControl> spkHead = new CTestControl("head");
    spkHead->m_spkNext = new CTestControl("tail");
    // The head's link is the sole reference to the tail. The assignment has to take a reference to
    // the tail before it releases the head, because that release destroys the head and its link.
    spkHead = spkHead->m_spkNext.Get();
    ASSERT_NE(spkHead.Get(), nullptr);
    EXPECT_STREQ(spkHead->GetName(), "tail");
    // The link that died with the head has given back its reference, which leaves spkHead.
    EXPECT_EQ(spkHead->GetRefCount(), 1);
}

TEST_F(ObjectTest, NamesAreCopiedAndSettingANameToItselfIsSafe)
{
    CObject kObject;
    EXPECT_EQ(kObject.GetName(), nullptr);
    char acText[] = "page";
    kObject.SetName(acText);
    // Changing the caller's buffer afterwards shows that the object does not keep the pointer it
    // was given.
    acText[0] = 'x';
    EXPECT_STREQ(kObject.GetName(), "page");
    // The argument is the object's own buffer, so its text must not be freed before it has been
    // copied.
    kObject.SetName(kObject.GetName());
    EXPECT_STREQ(kObject.GetName(), "page");
    kObject.SetName(nullptr);
    EXPECT_EQ(kObject.GetName(), nullptr);
}

TEST_F(ObjectTest, TypeRecordsFollowTheClassTree)
{
    struct SCase
    {
        const CTypeRecord* pkType;
        const char* pcName;
        const CTypeRecord* pkBase;
    };
    const SCase akCases[] = {
        {&CObject::ms_kType, "CObject", nullptr},
        {&CControl::ms_kType, "CControl", &CObject::ms_kType},
        {&CModifier::ms_kType, "CModifier", &CControl::ms_kType},
        {&CCustomData::ms_kType, "CCustomData", &CObject::ms_kType},
    };
    for (const SCase& rkCase : akCases)
    {
        EXPECT_STREQ(rkCase.pkType->GetName(), rkCase.pcName);
        // Comparing the base by address shows that there is one record per class. The root of the
        // tree has no base.
        EXPECT_EQ(rkCase.pkType->GetBase(), rkCase.pkBase) << rkCase.pcName;
    }

    CTestModifier kModifier;
    EXPECT_TRUE(kModifier.IsDerived(&CModifier::ms_kType));
    EXPECT_TRUE(kModifier.IsDerived(&CControl::ms_kType));
    EXPECT_TRUE(kModifier.IsDerived(&CObject::ms_kType));
    EXPECT_FALSE(kModifier.IsDerived(&CCustomData::ms_kType));
    // A successful cast returns the same object and a failed one returns null.
    EXPECT_EQ(kModifier.DynamicCast(&CControl::ms_kType), &kModifier);
    EXPECT_EQ(kModifier.DynamicCast(&CCustomData::ms_kType), nullptr);
    CTestControl kControl;
    // The static type would allow a modifier, but the object itself is a plain test control, so
    // the cast fails.
    EXPECT_EQ(KdDynamicCast<CModifier>(&kControl), nullptr);
    EXPECT_EQ(KdDynamicCast<CControl>(&kModifier), &kModifier);
}

TEST_F(ObjectTest, AttachRefusesNoneBoundControlsAndLoops)
{
    CTestObject kFirst("first");
    CTestObject kSecond("second");
    CTestControl* pkControl = new CTestControl("c");
    CTestModifier* pkModifier = new CTestModifier("m");
    CTestData* pkData = new CTestData("d");
    // From here on kFirst owns the three objects, and the raw pointers stay valid as long as it
    // does.
    ASSERT_TRUE(kFirst.AttachControl(pkControl));
    ASSERT_TRUE(kFirst.AttachModifier(pkModifier));
    ASSERT_TRUE(kFirst.AttachCustomData(pkData));

    EXPECT_FALSE(kFirst.AttachControl(nullptr));
    EXPECT_FALSE(kFirst.AttachModifier(nullptr));
    EXPECT_FALSE(kFirst.AttachCustomData(nullptr));

    // Already bound to another object: refused, both objects unchanged.
    EXPECT_FALSE(kSecond.AttachControl(pkControl));
    EXPECT_FALSE(kSecond.AttachModifier(pkModifier));
    EXPECT_EQ(pkControl->m_pkObject, &kFirst);
    EXPECT_EQ(pkModifier->m_pkObject, &kFirst);
    EXPECT_EQ(kSecond.GetFirstControl(), nullptr);
    EXPECT_EQ(kSecond.GetFirstModifier(), nullptr);
    // The refused attempt on kSecond has left no additional reference behind.
    EXPECT_EQ(pkControl->GetRefCount(), 1);

    // A datum has no owner; attaching one already on the chain would link it
    // behind itself.
    EXPECT_FALSE(kFirst.AttachCustomData(pkData));
    EXPECT_EQ(DataNames(kFirst), Names{"d"});
    // A link to itself would keep the datum's count above zero for good and give a chain walk no
    // end.
    EXPECT_EQ(pkData->m_spkNext.Get(), nullptr);
    // An unbound control whose followers are already on the chain: refused too.
    SmartPointer<CTestControl> spkLoose = new CTestControl("loose");
    // Appending this control behind pkControl would make the two point at each other, although its
    // own m_pkObject is still null. Checking the owner of the new head is therefore not enough.
    spkLoose->m_spkNext = pkControl;
    EXPECT_FALSE(kFirst.AttachControl(spkLoose));
    EXPECT_EQ(ControlNames(kFirst), Names{"c"});
}

TEST_F(ObjectTest, ChainsKeepAttachmentOrder)
{
    // Custom data is attached to an object with and without controls, to show that its order does
    // not depend on the control chain.
    for (bool bWithControls : {false, true})
    {
        SCOPED_TRACE(bWithControls);
        CTestObject kObject("o");
        if (bWithControls)
        {
            kObject.AttachControl(new CTestControl("c1"));
            kObject.AttachControl(new CTestControl("c2"));
        }
        for (const char* pcName : {"d1", "d2", "d3"})
            EXPECT_TRUE(kObject.AttachCustomData(new CTestData(pcName)));
        EXPECT_EQ(DataNames(kObject), (Names{"d1", "d2", "d3"}));
        if (bWithControls)
        {
            EXPECT_EQ(ControlNames(kObject), (Names{"c1", "c2"}));
        }
    }

    // A control that brings followers joins at the tail with them, all bound.
    CTestObject kObject("o");
    kObject.AttachControl(new CTestControl("a"));
    CTestControl* pkB = new CTestControl("b");
    CTestControl* pkC = new CTestControl("c");
    pkB->m_spkNext = pkC;
    EXPECT_TRUE(kObject.AttachControl(pkB));
    EXPECT_EQ(ControlNames(kObject), (Names{"a", "b", "c"}));
    // Both the control passed in and its follower must get the back pointer, so attaching has to
    // walk the links that came along.
    EXPECT_EQ(pkB->m_pkObject, &kObject);
    EXPECT_EQ(pkC->m_pkObject, &kObject);
}

TEST_F(ObjectTest, ModifierChainStopsAtAPlainControlAndKeepsIt)
{
    CTestObject kObject("o");
    CTestModifier* pkM1 = new CTestModifier("m1");
    CTestControl* pkPlain = new CTestControl("plain");
    pkM1->m_spkNext = pkPlain;
    ASSERT_TRUE(kObject.AttachModifier(pkM1));
    // The plain control is bound to the object with the rest of the chain, even though the
    // modifier pass will not call it.
    EXPECT_EQ(pkPlain->m_pkObject, &kObject);

    kObject.Update(5.0f);
    // The update pass ends at the first member that is no modifier. An entry reads U, the label
    // and the time.
    EXPECT_EQ(TestLog(), Names{"U:m1@5"});

    // The new modifier goes behind m1; the plain control stays on the chain.
    CTestModifier* pkM2 = new CTestModifier("m2");
    ASSERT_TRUE(kObject.AttachModifier(pkM2));
    // The new modifier has to take over the link to the plain control. Placed at the very end it
    // would not be updated, and dropping the old link would destroy the control.
    EXPECT_EQ(ModifierChainNames(kObject), (Names{"m1", "m2", "plain"}));
    TestLog().clear();
    kObject.Update(6.0f);
    EXPECT_EQ(TestLog(), (Names{"U:m1@6", "U:m2@6"}));
}

TEST_F(ObjectTest, UpdatePassesWalkControlsThenModifiersThenCustomData)
{
    CTestObject kObject("o");
    // The kinds are attached in mixed order, so the expected log can result from the order of the
    // passes and not from the order of attachment.
    kObject.AttachCustomData(new CTestData("d1"));
    kObject.AttachModifier(new CTestModifier("m1"));
    kObject.AttachControl(new CTestControl("c1"));
    kObject.AttachControl(new CTestControl("c2"));
    kObject.AttachModifier(new CTestModifier("m2"));
    kObject.AttachCustomData(new CTestData("d2"));

    const Names kExpected{"U:c1@3", "U:c2@3", "U:m1@3", "U:m2@3", "U:d1@3", "U:d2@3"};
    EXPECT_TRUE(kObject.Update(3.0f));
    EXPECT_EQ(TestLog(), kExpected);
    TestLog().clear();
    // Controls answer the renderer pass with their own Update.
    EXPECT_TRUE(kObject.UpdateForRenderer(nullptr, 3.0f));
    // Custom data has a renderer pass of its own, logged as UR, which is why just its entries
    // differ from the previous log.
    EXPECT_EQ(TestLog(), (Names{"U:c1@3", "U:c2@3", "U:m1@3", "U:m2@3", "UR:d1@3", "UR:d2@3"}));
}

TEST_F(ObjectTest, FindObjectMatchesSelfThenSearchesTheChains)
{
    CTestObject kRoot; // unnamed
    CTestControl* pkC1 = new CTestControl("x");
    CTestControl* pkC2 = new CTestControl("shared");
    CTestModifier* pkM = new CTestModifier("shared");
    CTestData* pkD = new CTestData("data");
    kRoot.AttachControl(pkC1);
    kRoot.AttachControl(pkC2);
    kRoot.AttachModifier(pkM);
    kRoot.AttachCustomData(pkD);
    // The datum's own chains are searched too.
    CTestControl* pkDeep = new CTestControl("deep");
    // This control hangs on the datum, not on kRoot, so it is reached by going into the datum.
    pkD->AttachControl(pkDeep);

    struct SCase
    {
        const char* pcName;
        const CTypeRecord* pkType;
        bool bAllowDerived;
        // Null means that no match is expected.
        CObject* pkExpected;
    };
    // A null name matches any name and a null type matches any type, so the first two searches
    // stop at the root itself. An unnamed object is no match for a given name, so the others go on
    // through controls, modifiers and custom data and return the first hit.
    const SCase akCases[] = {
        {nullptr, nullptr, false, &kRoot},
        {nullptr, &CTestObject::ms_kType, false, &kRoot},
        {"x", nullptr, false, pkC1},      // unnamed root: only the chains
        {"X", nullptr, false, nullptr},   // case-sensitive
        {"shared", nullptr, false, pkC2}, // controls before modifiers
        {"shared", &CModifier::ms_kType, true, pkM},
        {"shared", &CModifier::ms_kType, false, nullptr}, // exact type is CTestModifier
        {nullptr, &CControl::ms_kType, true, pkC1},
        {nullptr, &CCustomData::ms_kType, true, pkD},
        {"deep", nullptr, false, pkDeep},
        {"missing", nullptr, true, nullptr},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.pcName ? rkCase.pcName : "(none)");
        EXPECT_EQ(kRoot.FindObject(rkCase.pcName, rkCase.pkType, rkCase.bAllowDerived),
                  rkCase.pkExpected);
    }

    std::vector<CObject*> kAll;
    kRoot.FindAllObjects(kAll, nullptr, &CControl::ms_kType, true);
    // The modifier is in the list because CModifier derives from CControl. pkDeep comes last,
    // since custom data is searched after the modifiers.
    EXPECT_EQ(kAll, (std::vector<CObject*>{pkC1, pkC2, pkM, pkDeep}));
    kAll.clear();
    kRoot.FindAllObjects(kAll, "shared", nullptr, false);
    EXPECT_EQ(kAll, (std::vector<CObject*>{pkC2, pkM}));
}

TEST_F(ObjectTest, DestructionReleasesCustomDataThenModifiersThenControls)
{
    CTestObject* pkObject = new CTestObject("o");
    pkObject->AttachControl(new CTestControl("c1"));
    pkObject->AttachControl(new CTestControl("c2"));
    pkObject->AttachModifier(new CTestModifier("m1"));
    pkObject->AttachCustomData(new CTestData("d1"));
    pkObject->AttachCustomData(new CTestData("d2"));
    // The id is read before the delete, because the object cannot be asked afterwards.
    int iId = pkObject->GetObjectId();
    delete pkObject;
    // The object's own entry comes first, as a derived destructor runs before that of its base,
    // and the chains are then released. Within a chain the members go from head to tail.
    EXPECT_EQ(TestLog(), (Names{"~o", "~d1", "~d2", "~m1", "~c1", "~c2"}));
    EXPECT_FALSE(CObject::IsIdInUse(iId));

    // A chain member held elsewhere survives its object.
    SmartPointer<CControl> spkKept = new CTestControl("kept");
    {
        CTestObject kOwner("owner");
        kOwner.AttachControl(spkKept);
    }
    // The chain gave up its reference together with the owner, and spkKept has the last one.
    EXPECT_EQ(spkKept->GetRefCount(), 1);
}

TEST_F(ObjectTest, DeepCopyCopiesChainsBoundToTheCopy)
{
    CTestObject kSource("src");
    for (const char* pcName : {"c1", "c2", "c3"})
        kSource.AttachControl(new CTestControl(pcName));
    kSource.AttachModifier(new CTestModifier("m1"));
    kSource.AttachCustomData(new CTestData("d1"));
    kSource.AttachCustomData(new CTestData("d2"));
    // Sets a value on one source control so that the test can tell a copied field from a freshly
    // constructed one.
    kSource.GetFirstControl()->m_fPhase = 2.5f;

    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kSource.DeepCopy(kMap);
    ASSERT_NE(spkCopy.Get(), nullptr);
    EXPECT_EQ(spkCopy->GetType(), &CTestObject::ms_kType);
    EXPECT_STREQ(spkCopy->GetName(), "src");
    EXPECT_EQ(ControlNames(*spkCopy), (Names{"c1", "c2", "c3"}));
    EXPECT_EQ(ModifierChainNames(*spkCopy), Names{"m1"});
    EXPECT_EQ(DataNames(*spkCopy), (Names{"d1", "d2"}));
    EXPECT_EQ(spkCopy->GetFirstControl()->m_fPhase, 2.5f);

    CControl* pkOriginal = kSource.GetFirstControl();
    // Both chains are walked in step. This relies on their equal length, since the body reads
    // pkOriginal without a null test.
    for (CControl* pk = spkCopy->GetFirstControl(); pk;
         pk = pk->m_spkNext, pkOriginal = pkOriginal->m_spkNext)
    {
        EXPECT_NE(pk, pkOriginal);
        // A copied control must point at the copied object, otherwise it would go on driving the
        // source.
        EXPECT_EQ(pk->m_pkObject, spkCopy.Get()) << TestLabel(pk);
        EXPECT_EQ(kMap.Find(pkOriginal->GetObjectId()), pk);
    }
    EXPECT_EQ(spkCopy->GetFirstModifier()->m_pkObject, spkCopy.Get());
    EXPECT_EQ(kMap.Find(kSource.GetObjectId()), spkCopy.Get());
    // One object, three controls, one modifier and two data make seven entries.
    EXPECT_EQ(kMap.GetCount(), 7u);
    // Copying must not rebind the source's own controls.
    EXPECT_EQ(kSource.GetFirstControl()->m_pkObject, &kSource);

    // The relink pass reaches every member of the copied chains.
    TestLog().clear();
    EXPECT_TRUE(spkCopy->RelinkByCopyMap(kMap));
    EXPECT_EQ(TestLog(), (Names{"R:c1", "R:c2", "R:c3", "R:m1", "R:d1", "R:d2"}));
}

TEST_F(ObjectTest, DeepCopyOfAClassWithoutCloneGivesNone)
{
    CObject kPlain;
    kPlain.AttachControl(new CTestControl("c"));
    CCopyMap kMap;
    EXPECT_EQ(kPlain.DeepCopy(kMap), nullptr);
    // The failure leaves no entry in the map, not even for the control attached to the object.
    EXPECT_EQ(kMap.GetCount(), 0u);

    // A chain head that cannot be copied leaves the copy without that chain.
    class CUncopyable : public CControl
    {
    public:
        bool Update(float) override { return true; }
        int UpdateTransform(float) override { return -1; }
    };
    CTestObject kObject("o");
    // The control that cannot be copied heads its chain, and the datum on another chain shows that
    // the rest of the copy still goes ahead.
    kObject.AttachControl(new CUncopyable);
    kObject.AttachCustomData(new CTestData("d"));
    SmartPointer<CObject> spkCopy = kObject.DeepCopy(kMap);
    ASSERT_NE(spkCopy.Get(), nullptr);
    EXPECT_EQ(spkCopy->GetFirstControl(), nullptr);
    EXPECT_EQ(DataNames(*spkCopy), Names{"d"});
}

TEST_F(ObjectTest, SizesAndPageFileName)
{
    CObject kObject;
    // The unnamed object fixes the base size. The name then adds its two characters on disk, but
    // three bytes in memory, where the terminating zero counts too.
    EXPECT_EQ(kObject.GetDiskUsed(), 24 + 7);
    int iUnnamed = kObject.GetMemoryUsed();
    EXPECT_GE(iUnnamed, (int)sizeof(CObject));
    kObject.SetName("ab");
    EXPECT_EQ(kObject.GetDiskUsed(), 24 + 7 + 2);
    EXPECT_EQ(kObject.GetMemoryUsed(), iUnnamed + 3);

    // The file name contains the object id, which differs between live objects, and not the
    // object's own name.
    std::string kName = "SelkHTML" + std::to_string(kObject.GetObjectId()) + ".htm";
    EXPECT_EQ(kObject.GetHtmlFileName(false), kName);
    // The flag puts the current directory in front of the name.
    EXPECT_EQ(kObject.GetHtmlFileName(true), ".\\" + kName);
}

TEST_F(ObjectTest, LongChainsAreFreedWithoutDeepRecursion)
{
    // Long enough to overflow the stack if each link freed the next recursively.
    const int iCount = 50000;
    CTestObject* pkObject = new CTestObject("o");
    CControl* pkHead = new CTestControl("c");
    CControl* pkTail = pkHead;
    CCustomData* pkData = new CTestData("d");
    CCustomData* pkDataTail = pkData;
    for (int i = 1; i < iCount; ++i)
    {
        CControl* pkNext = new CTestControl("c");
        // The chains are linked by hand, so a single attach call has to take in and bind the whole
        // length. The tail pointers save a walk to the end for each new member.
        pkTail->m_spkNext = pkNext;
        pkTail = pkNext;
        CCustomData* pkNextData = new CTestData("d");
        pkDataTail->m_spkNext = pkNextData;
        pkDataTail = pkNextData;
    }
    ASSERT_TRUE(pkObject->AttachControl(pkHead));
    ASSERT_TRUE(pkObject->AttachCustomData(pkData));
    // The live count rises by the object and its two chains of 50000, which is 100001 in all.
    EXPECT_EQ(TestLiveCount(), m_iLiveAtStart + 1 + 2 * iCount);
    delete pkObject;
    // There is one log entry per destroyed object, so the size shows that nothing in the long
    // chains was left out.
    EXPECT_EQ(TestLog().size(), (size_t)(1 + 2 * iCount));
}

TEST(ObjectLifetime, ADyingObjectUnbindsTheControllersHeldElsewhere)
{
    // Both are held outside the object, so they outlive it and their back pointers can be read
    // afterwards.
    SmartPointer<CTestControl> spkControl = new CTestControl;
    SmartPointer<CTestModifier> spkModifier = new CTestModifier;
    {
        CTestObject kObject;
        ASSERT_TRUE(kObject.AttachControl(spkControl));
        ASSERT_TRUE(kObject.AttachModifier(spkModifier));
        EXPECT_EQ(spkModifier->m_pkObject, &kObject);
    }
    // The back pointer does not own the object, so the dying object has to clear it or it would
    // point to freed memory.
    EXPECT_EQ(spkControl->m_pkObject, nullptr);
    EXPECT_EQ(spkModifier->m_pkObject, nullptr);
    CTestObject kOther;
    // A modifier still bound to another object would be refused, so this also shows that it can be
    // used again.
    EXPECT_TRUE(kOther.AttachModifier(spkModifier));
}

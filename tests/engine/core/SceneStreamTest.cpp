// Stream records of the scene classes: sizes, round trips, golden bytes and
// malformed input.
#include "SceneTestUtil.h"
#include "engine/core/BillboardNode.h"
#include "engine/core/BitArray.h"
#include "engine/core/BoneMesh.h"
#include "engine/core/Circle.h"
#include "engine/core/GDIRenderer.h"
#include "engine/core/Line.h"
#include "engine/core/Node.h"
#include "engine/core/Rectangle.h"
#include "engine/core/TriMesh.h"
#include "engine/scene/LinkControl.h"
#include "platform/gdi/RecordingDC.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SceneTest;

namespace
{
// Builds a mesh with data in each optional part. The quantities differ on purpose-friendly lines:
// 3 vertices, 2 normals, 1 colour and 2 index map entries, so arrays swapped or cut short in a
// round trip show up. Other tests break single entries of it, so its corner indices must stay in
// range.
SmartPointer<CTriMesh> FullMesh()
{
    SmartPointer<CTriMesh> spkMesh = new CTriMesh;
    spkMesh->SetName("mesh");
    spkMesh->SetVertexQuantity(3);
    // Gives (0, 0, 0.5), (1, 1, 0.5) and (2, 4, 0.5).
    for (int i = 0; i < 3; ++i)
        spkMesh->XYZBuffer()[i] = Vector3((float)i, (float)(i * i), 0.5f);
    spkMesh->AllocateXYZMtl();
    for (int i = 0; i < 3; ++i)
        spkMesh->XYZMtl()[i] = 10 + i;
    spkMesh->SetNormalQuantity(2);
    spkMesh->NormalBuffer()[1] = Vector3(0, 0, 1);
    spkMesh->SetColorQuantity(1);
    spkMesh->ColorBuffer()[0] = Vector3(0.25f, 0.5f, 0.75f);
    spkMesh->SetIndexMapQuantity(2);
    // The three maps hold 0 and 1, 100 and 101, 200 and 201, so a value tells which map it came
    // from.
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 2; ++i)
            spkMesh->IndexMap(m)[i] = 100 * m + i;
    spkMesh->m_bStoredFlag = true;
    spkMesh->SetTriangleQuantity(1);
    for (int c = 0; c < 3; ++c)
    {
        // The four corner lists get different contents: 0, 1, 2 for positions, 0, 1, 0 for
        // normals, all 0 for colours and 2, 1, 0 for the last. The remainder keeps normal corners
        // below the 2 normals, and 0 is the one valid colour index.
        spkMesh->XYZTriIndexBuffer()[c] = c;
        spkMesh->NormalTriIndexBuffer()[c] = c % 2;
        spkMesh->ColorTriIndexBuffer()[c] = 0;
        spkMesh->VertexTriIndexBuffer()[c] = 2 - c;
    }
    spkMesh->TriangleMtlID()[0] = 7;
    spkMesh->SmoothFlag()[0] = 3;
    CTriMeshUVWMap* pkMap = new CTriMeshUVWMap;
    pkMap->SetUVWQuantity(2);
    pkMap->UVWBuffer()[1] = Vector3(1, 0.5f, 0);
    pkMap->SetTriangleQuantity(1);
    // Corner 2 names the second of two coordinates, the highest index that is still valid.
    pkMap->UVWTriIndexBuffer()[2] = 1;
    pkMap->SetVertexMapQuantity(3);
    // This 9 lies past both the coordinates and the vertices, yet the mesh is expected to load, so
    // entries of this map are not held to those ranges.
    pkMap->VertexUVWMap()[2] = 9;
    spkMesh->AddUVWMap(pkMap);
    spkMesh->m_kAttributeRanges.push_back({1, 0, 1});
    // The range values go well past the mesh's single triangle and still have to survive a round
    // trip unchanged.
    spkMesh->m_kAttributeRanges.push_back({2, 5, 6});
    spkMesh->m_kMatrix = Translation(1, 2, 3);
    return spkMesh;
}

// Sizes are asserted first so that the loop cannot index past the end of a shorter array. A failed
// assertion returns from this helper only, and the caller goes on to its next comparison.
void ExpectSameArray(const IntArray& rkA, const IntArray& rkB, const char* pcWhat)
{
    ASSERT_EQ(rkA.GetQuantity(), rkB.GetQuantity()) << pcWhat;
    for (int i = 0; i < rkA.GetQuantity(); ++i)
        EXPECT_EQ(rkA[i], rkB[i]) << pcWhat << " " << i;
}

void ExpectSameArray(const Vector3Array& rkA, const Vector3Array& rkB, const char* pcWhat)
{
    ASSERT_EQ(rkA.GetQuantity(), rkB.GetQuantity()) << pcWhat;
    for (int i = 0; i < rkA.GetQuantity(); ++i)
        EXPECT_EQ(rkA[i], rkB[i]) << pcWhat << " " << i;
}

// Compares by content, not by identity, and expects both pointers to be non-null. It returns early
// where a later step would index by a size that does not match.
void ExpectSameMesh(CTriMesh* pkA, CTriMesh* pkB)
{
    ASSERT_TRUE(pkA && pkB);
    EXPECT_STREQ(pkA->GetName(), pkB->GetName());
    EXPECT_EQ(pkA->m_kMatrix, pkB->m_kMatrix);
    ExpectSameArray(pkA->XYZBuffer(), pkB->XYZBuffer(), "vertices");
    ExpectSameArray(pkA->XYZMtl(), pkB->XYZMtl(), "material ids");
    ExpectSameArray(pkA->NormalBuffer(), pkB->NormalBuffer(), "normals");
    ExpectSameArray(pkA->ColorBuffer(), pkB->ColorBuffer(), "colours");
    for (int m = 0; m < 3; ++m)
        ExpectSameArray(pkA->IndexMap(m), pkB->IndexMap(m), "index map");
    EXPECT_EQ(pkA->m_bStoredFlag, pkB->m_bStoredFlag);
    EXPECT_EQ(pkA->GetTriangleQuantity(), pkB->GetTriangleQuantity());
    ExpectSameArray(pkA->XYZTriIndexBuffer(), pkB->XYZTriIndexBuffer(), "xyz corners");
    ExpectSameArray(pkA->NormalTriIndexBuffer(), pkB->NormalTriIndexBuffer(), "normal corners");
    ExpectSameArray(pkA->ColorTriIndexBuffer(), pkB->ColorTriIndexBuffer(), "colour corners");
    ExpectSameArray(pkA->VertexTriIndexBuffer(), pkB->VertexTriIndexBuffer(), "vertex corners");
    ExpectSameArray(pkA->TriangleMtlID(), pkB->TriangleMtlID(), "triangle ids");
    ExpectSameArray(pkA->SmoothFlag(), pkB->SmoothFlag(), "smooth flags");
    ASSERT_EQ(pkA->m_kAttributeRanges.size(), pkB->m_kAttributeRanges.size());
    for (size_t i = 0; i < pkA->m_kAttributeRanges.size(); ++i)
    {
        EXPECT_EQ(pkA->m_kAttributeRanges[i].m_iID, pkB->m_kAttributeRanges[i].m_iID);
        EXPECT_EQ(pkA->m_kAttributeRanges[i].m_iFaceStart, pkB->m_kAttributeRanges[i].m_iFaceStart);
        EXPECT_EQ(pkA->m_kAttributeRanges[i].m_iFaceCount, pkB->m_kAttributeRanges[i].m_iFaceCount);
    }
    ASSERT_EQ(pkA->GetUVWMapQuantity(), pkB->GetUVWMapQuantity());
    for (int i = 0; i < pkA->GetUVWMapQuantity(); ++i)
    {
        CTriMeshUVWMap* pkMapA = pkA->GetUVWMap(i);
        CTriMeshUVWMap* pkMapB = pkB->GetUVWMap(i);
        ASSERT_TRUE(pkMapA && pkMapB);
        // The loaded mesh must own a map object of its own. Comparing a map with itself would make
        // the checks below pass for nothing.
        EXPECT_NE(pkMapA, pkMapB);
        EXPECT_EQ(pkMapA->GetTriangleQuantity(), pkMapB->GetTriangleQuantity());
        ExpectSameArray(pkMapA->UVWBuffer(), pkMapB->UVWBuffer(), "uvw");
        ExpectSameArray(pkMapA->UVWTriIndexBuffer(), pkMapB->UVWTriIndexBuffer(), "uvw corners");
        ExpectSameArray(pkMapA->VertexUVWMap(), pkMapB->VertexUVWMap(), "uvw vertex map");
    }
}

// Every object reachable for saving from the root, in registration order.
std::vector<CObject*> Registered(CObject* pkRoot)
{
    CStream kStream;
    pkRoot->Register(kStream);
    // The list is returned by value and so outlives the local stream, but it holds plain pointers.
    // The caller must keep the root alive while using it.
    return kStream.GetObjectList();
}

// A CNode record made by hand (version 1.1 or later form).
void NodeRecord(CBytes& rkBytes, int iLinkId, int iGrowStep, const std::vector<int>& kChildren)
{
    // Writes one record without a header, so callers first write a header whose last argument is
    // the number of records to follow. The child count comes last before the ids, which lets a
    // test replace the count of a childless node by cutting the final four bytes. A child id of 0
    // stands for an empty slot.
    rkBytes.Str("CNode").Int(iLinkId).Str("").Int(0).Int(0).Int(0);
    rkBytes.Identity().Byte(1).Int(0);
    rkBytes.Int(iGrowStep).Byte(1).Byte(1).Int((int32_t)kChildren.size());
    for (int iChild : kChildren)
        rkBytes.Int(iChild);
}
} // namespace

// Each case builds an object, saves every object reachable from it as a single record, then saves
// the whole graph, loads it, compares the two and saves the loaded copy again.
TEST(SceneStream, EveryConcreteClassSavesItsSizeAndComesBack)
{
    RegisterEngineClasses();
    struct SCase
    {
        // Name of a class that must appear among the saved objects. It need not be the root's
        // class: the CLinkControl case has a CNode as its root.
        const char* pcName;
        std::function<SmartPointer<CObject>()> fnBuild;
        // Receives the original first and the loaded object second. It returns void because the
        // ASSERT macros inside the checks need a void function.
        std::function<void(CObject*, CObject*)> fnCheck;
    };
    std::vector<SCase> kCases;

    kCases.push_back({"CNode",
                      []
                      {
                          // A grow step of 3 differs from the default of 1, so the later check
                          // cannot pass on a value the constructor supplied.
                          SmartPointer<CNode> spkNode = new CNode(3);
                          spkNode->SetName("root");
                          spkNode->m_bOn = false;
                          spkNode->m_bFlag1 = false;
                          spkNode->m_kMatrix = Translation(4, 5, 6);
                          spkNode->SetChild(0, new CNode);
                          // Filling slots 0 and 5 leaves empty ones between them, so the stream
                          // has to carry null children and keep the others at their index.
                          spkNode->SetChild(5, new CRectangle(1, 2, 3, 4));
                          // A second smart pointer is made from the raw pointer while the first
                          // still holds the node. This relies on the reference count being kept in
                          // the object itself.
                          return SmartPointer<CObject>(spkNode.Get());
                      },
                      [](CObject* pkOriginal, CObject* pkLoaded)
                      {
                          CNode* pkA = KdDynamicCast<CNode>(pkOriginal);
                          CNode* pkB = KdDynamicCast<CNode>(pkLoaded);
                          ASSERT_TRUE(pkB);
                          EXPECT_STREQ(pkB->GetName(), "root");
                          EXPECT_FALSE(pkB->m_bOn);
                          EXPECT_TRUE(pkB->m_bFlag0);
                          EXPECT_FALSE(pkB->m_bFlag1);
                          EXPECT_EQ(pkB->GetGrowStep(), 3);
                          EXPECT_EQ(pkB->m_kMatrix, pkA->m_kMatrix);
                          ASSERT_EQ(pkB->GetQuantity(), pkA->GetQuantity());
                          for (int i = 0; i < pkA->GetQuantity(); ++i)
                          {
                              // Compares only whether each slot is empty, since the loaded
                              // children are different objects from the originals. Two empty slots
                              // need no further checks.
                              ASSERT_EQ(!pkA->GetChild(i), !pkB->GetChild(i)) << i;
                              if (!pkB->GetChild(i))
                                  continue;
                              EXPECT_EQ(pkB->GetChild(i)->GetType(), pkA->GetChild(i)->GetType());
                              // Parent links must lead to the loaded node, not to the node that
                              // was saved.
                              EXPECT_EQ(pkB->GetChild(i)->GetParent(), pkB);
                          }
                          CRectangle* pkRect = KdDynamicCast<CRectangle>(pkB->GetChild(5).Get());
                          ASSERT_TRUE(pkRect);
                          // The rectangle was built from 1, 2, 3, 4, and its third vertex has to
                          // come back as (3, 4, 0).
                          EXPECT_EQ(pkRect->XYZBuffer()[2], Vector3(3, 4, 0));
                      }});

    kCases.push_back({"CBillboardNode",
                      []
                      {
                          SmartPointer<CBillboardNode> spkNode = new CBillboardNode;
                          spkNode->AttachChild(FullMesh());
                          return SmartPointer<CObject>(spkNode.Get());
                      },
                      [](CObject* pkOriginal, CObject* pkLoaded)
                      {
                          // Compares type records by address to demand exactly this class. The
                          // casts to CNode below would also accept a plain node.
                          ASSERT_EQ(pkLoaded->GetType(), &CBillboardNode::ms_kType);
                          CNode* pkA = KdDynamicCast<CNode>(pkOriginal);
                          CNode* pkB = KdDynamicCast<CNode>(pkLoaded);
                          ExpectSameMesh(KdDynamicCast<CTriMesh>(pkA->GetChild(0).Get()),
                                         KdDynamicCast<CTriMesh>(pkB->GetChild(0).Get()));
                      }});

    kCases.push_back({"CTriMesh", [] { return SmartPointer<CObject>(FullMesh().Get()); },
                      [](CObject* pkOriginal, CObject* pkLoaded) {
                          ExpectSameMesh(KdDynamicCast<CTriMesh>(pkOriginal),
                                         KdDynamicCast<CTriMesh>(pkLoaded));
                      }});

    // The mesh is a temporary that goes away at the end of the return statement. The smart pointer
    // takes its hold on the map before that, so the map outlives its mesh.
    kCases.push_back(
        {"CTriMeshUVWMap", [] { return SmartPointer<CObject>(FullMesh()->GetUVWMap(0)); },
         [](CObject* pkOriginal, CObject* pkLoaded)
         {
             auto* pkA = KdDynamicCast<CTriMeshUVWMap>(pkOriginal);
             auto* pkB = KdDynamicCast<CTriMeshUVWMap>(pkLoaded);
             ASSERT_TRUE(pkB);
             ExpectSameArray(pkA->UVWBuffer(), pkB->UVWBuffer(), "uvw");
             ExpectSameArray(pkA->VertexUVWMap(), pkB->VertexUVWMap(), "map");
             ExpectSameArray(pkA->UVWTriIndexBuffer(), pkB->UVWTriIndexBuffer(), "corners");
         }});

    // Builds a case for a shape class from a function that makes one. The maker is captured by
    // value because the lambda stays in the case list after this call returns.
    auto ShapeCase = [](const char* pcName, std::function<CShape*()> fnMake)
    {
        return SCase{pcName,
                     [fnMake]
                     {
                         // The vertices are overwritten with a pattern, vertex 2 becoming (2, 4,
                         // 1), so a loader that merely constructed a default shape would not
                         // match.
                         CShape* pkShape = fnMake();
                         for (int i = 0; i < pkShape->GetVertexQuantity(); ++i)
                             pkShape->XYZBuffer()[i] = Vector3((float)i, 2.0f * (float)i, 1.0f);
                         return SmartPointer<CObject>(pkShape);
                     },
                     [](CObject* pkOriginal, CObject* pkLoaded)
                     {
                         auto* pkA = KdDynamicCast<CShape>(pkOriginal);
                         auto* pkB = KdDynamicCast<CShape>(pkLoaded);
                         ASSERT_TRUE(pkB);
                         // The cast to CShape accepts each of the shape classes, so the exact type
                         // is compared as well.
                         EXPECT_EQ(pkA->GetType(), pkB->GetType());
                         ExpectSameArray(pkA->XYZBuffer(), pkB->XYZBuffer(), "vertices");
                     }};
    };
    kCases.push_back(ShapeCase("CRectangle", [] { return new CRectangle; }));
    kCases.push_back(ShapeCase("CLine", [] { return new CLine; }));
    kCases.push_back(ShapeCase("CCircle", [] { return new CCircle; }));

    kCases.push_back(
        {"CLinkControl",
         []
         {
             SmartPointer<CNode> spkRoot = new CNode;
             CNode* pkHolder = new CNode;
             CNode* pkTarget = new CNode;
             // The order of attachment matters to the check below, which expects the holder at
             // index 0 and the target at index 1.
             spkRoot->AttachChild(pkHolder);
             spkRoot->AttachChild(pkTarget);
             CLinkControl* pkLink = new CLinkControl;
             // The key points to a sibling of the node that carries the control, so the link runs
             // across the tree and must be restored by id.
             pkLink->AddKey(0.0f, pkTarget, Translation(1, 0, 0));
             // A key without an object checks that a null link keeps its place beside its time and
             // matrix.
             pkLink->AddKey(10.0f, nullptr, Translation(0, 1, 0));
             pkLink->m_fMaxTime = 20.0f;
             pkLink->m_eRepeatType = CControl::RT_WRAP;
             pkHolder->AttachControl(pkLink);
             return SmartPointer<CObject>(spkRoot.Get());
         },
         [](CObject*, CObject* pkLoaded)
         {
             CNode* pkRoot = KdDynamicCast<CNode>(pkLoaded);
             ASSERT_TRUE(pkRoot);
             CNode* pkHolder = KdDynamicCast<CNode>(pkRoot->GetChild(0).Get());
             CSpatial* pkTarget = pkRoot->GetChild(1);
             ASSERT_TRUE(pkHolder && pkTarget);
             CLinkControl* pkLink = KdDynamicCast<CLinkControl>(pkHolder->GetFirstControl());
             ASSERT_TRUE(pkLink);
             // The back pointer from control to node must name the loaded holder.
             EXPECT_EQ(pkLink->m_pkObject, pkHolder);
             EXPECT_EQ(pkLink->m_eRepeatType, CControl::RT_WRAP);
             // The stored link has to resolve to the target inside the loaded tree. An address
             // kept from the original scene would fail here.
             EXPECT_EQ(pkLink->m_kLinkObjects, (std::vector<CObject*>{pkTarget, nullptr}));
             EXPECT_EQ(pkLink->m_kLinkTimes, (std::vector<float>{0.0f, 10.0f}));
             ASSERT_EQ(pkLink->m_kLinkMatrices.size(), 2u);
             EXPECT_EQ(pkLink->m_kLinkMatrices[1], Translation(0, 1, 0));
         }});

    for (const SCase& rkCase : kCases)
    {
        SCOPED_TRACE(rkCase.pcName);
        SmartPointer<CObject> spkOriginal = rkCase.fnBuild();
        bool bFound = false;
        // Goes through children, coordinate maps and controls as well as the root, so a wrong size
        // in a nested class is reported too. The original stays held by its smart pointer while
        // these plain pointers are in use.
        for (CObject* pkObject : Registered(spkOriginal))
        {
            SaveRecord(pkObject); // checks GetDiskUsed against the bytes written
            bFound = bFound || std::string(pkObject->GetType()->GetName()) == rkCase.pcName;
        }
        EXPECT_TRUE(bFound);
        std::vector<uint8_t> kBytes = Save(spkOriginal);
        ASSERT_FALSE(kBytes.empty());
        SmartPointer<CObject> spkLoaded = Load(kBytes);
        ASSERT_TRUE(spkLoaded);
        // A failed assertion in the check leaves only the lambda, so the size comparison below
        // still runs.
        rkCase.fnCheck(spkOriginal, spkLoaded);
        // Saving what was loaded gives a buffer of the same size.
        EXPECT_EQ(Save(spkLoaded).size(), kBytes.size());
    }
}

// Pins the exact layout of a default node, which a round trip alone cannot do: a matching mistake
// in both Save and Load would cancel out.
TEST(SceneStream, GoldenBytesOfANamedNode)
{
    SmartPointer<CNode> spkNode = new CNode;
    spkNode->SetName("N");
    CBytes kExpected;
    kExpected.Header(2, 0, 1);
    // The link id is asked of the node at run time because it belongs to this object and is not a
    // fixed number.
    kExpected.Str("CNode").Int(CStream::GetLinkId(spkNode)).Str("N").Int(0).Int(0).Int(0);
    kExpected.Identity().Byte(1).Int(0);
    // Default state: grow step 1, both flags set and no children.
    kExpected.Int(1).Byte(1).Byte(1).Int(0);
    // The size covers the record without the header. The class name takes 4 + 5 bytes, the link id
    // 4, the name 4 + 1, three ints 12, the matrix 64, a byte and an int 5, then the grow step,
    // two flags and child count 4 + 2 + 4, which makes 109.
    EXPECT_EQ(spkNode->GetDiskUsed(), 109);
    EXPECT_EQ(Save(spkNode), kExpected.m_kData);
}

// Streams from version 1.1 on carry two more ints in each object record. Each form must load under
// its own version and be refused under the other, because the 8 bytes shift everything after them.
TEST(SceneStream, VersionGateAtOnePointOne)
{
    RegisterEngineClasses();
    auto Record = [](int iMajor, int iMinor, bool bChainIds)
    {
        CBytes k;
        k.Header(iMajor, iMinor, 1);
        k.Str("CNode").Int(5).Str("N").Int(0);
        if (bChainIds)
            k.Int(0).Int(0);
        // Grow step 2 and a cleared second flag both differ from a new node's defaults, so the
        // checks below prove that the fields were read from the right offsets.
        k.Identity().Byte(1).Int(0).Int(2).Byte(1).Byte(0).Int(0);
        return k.m_kData;
    };
    struct SCase
    {
        int iMajor, iMinor;
        bool bChainIds, bLoads;
    } akCases[] = {
        {1, 0, false, true},  {1, 0, true, false}, {1, 1, true, true},
        {1, 1, false, false}, {2, 0, true, true},
    };
    for (const SCase& rkCase : akCases)
    {
        std::vector<uint8_t> kBytes = Record(rkCase.iMajor, rkCase.iMinor, rkCase.bChainIds);
        SmartPointer<CObject> spkLoaded = Load(kBytes);
        EXPECT_EQ((bool)spkLoaded, rkCase.bLoads) << rkCase.iMajor << "." << rkCase.iMinor;
        // A refused stream yields a null pointer and skips these checks, so they run only for the
        // forms that load.
        if (CNode* pkNode = KdDynamicCast<CNode>(spkLoaded.Get()))
        {
            EXPECT_STREQ(pkNode->GetName(), "N");
            EXPECT_EQ(pkNode->GetGrowStep(), 2);
            EXPECT_FALSE(pkNode->m_bFlag1);
        }
    }
}

TEST(SceneStream, TruncatedStreamsAreRefused)
{
    // The scene mixes nodes, a mesh with its coordinate map and a control with a link, so the cuts
    // fall inside several kinds of record.
    SmartPointer<CNode> spkRoot = new CNode;
    spkRoot->AttachChild(FullMesh());
    CNode* pkHolder = new CNode;
    spkRoot->AttachChild(pkHolder);
    CLinkControl* pkLink = new CLinkControl;
    pkLink->AddKey(0.0f, spkRoot->GetChild(0), Matrix4::IDENTITY);
    pkHolder->AttachControl(pkLink);
    std::vector<uint8_t> kBytes = Save(spkRoot);
    // The whole buffer must load first. Otherwise the refusals below could come from something
    // other than the missing bytes.
    ASSERT_TRUE(Load(kBytes));
    // Tries every proper prefix, from the empty buffer up to one byte short of the full length.
    // None may give a partial scene.
    for (size_t uiSize = 0; uiSize < kBytes.size(); ++uiSize)
    {
        std::vector<uint8_t> kCut(kBytes.begin(), kBytes.begin() + (long)uiSize);
        EXPECT_FALSE(Load(kCut)) << uiSize;
    }
}

TEST(SceneStream, BadIndicesAndCountsAreRefused)
{
    struct SCase
    {
        const char* pcWhat;
        // Changes one entry of an otherwise valid mesh. With 3 vertices, 2 normals and 2
        // coordinates, the values 3, 2 and 2 are the first ones out of range, so they test the
        // exact boundary.
        std::function<void(CTriMesh&)> fnBreak;
    } akCases[] = {
        {"vertex corner past the vertices", [](CTriMesh& r) { r.XYZTriIndexBuffer()[1] = 3; }},
        {"negative vertex corner", [](CTriMesh& r) { r.XYZTriIndexBuffer()[0] = -1; }},
        {"normal corner past the normals", [](CTriMesh& r) { r.NormalTriIndexBuffer()[2] = 2; }},
        {"uvw corner past the coordinates",
         [](CTriMesh& r) { r.GetUVWMap(0)->UVWTriIndexBuffer()[0] = 2; }},
    };
    // Shows that the unbroken mesh loads, so each refusal below is due to the one changed entry.
    ASSERT_TRUE(Load(Save(FullMesh())));
    for (const SCase& rkCase : akCases)
    {
        // A new mesh for each case keeps one case's damage out of the next.
        SmartPointer<CTriMesh> spkMesh = FullMesh();
        rkCase.fnBreak(*spkMesh);
        EXPECT_FALSE(Load(Save(spkMesh))) << rkCase.pcWhat;
    }

    // A coordinate map of one triangle whose corners are not stored (so
    // they name entry 0) and no coordinates: no entry 0 to name. Found by
    // the scene fuzz target: it loaded, and what it saved did not.
    const std::vector<uint8_t> kCornersWithoutCoordinates = {
        0x4b, 0x44, 0x4f, 0x53, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x43, 0x54, 0x72, 0x69, 0x4d, 0x65, 0x73, 0x68,
        0x55, 0x56, 0x57, 0x4d, 0x61, 0x70, 0x28, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8f, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00};
    EXPECT_FALSE(Load(kCornersWithoutCoordinates));

    // Counts that the bytes left cannot hold.
    for (int32_t iCount : {0x7FFFFFFF, -1, 0x40000000})
    {
        CBytes kChildren;
        kChildren.Header(2, 0, 1);
        NodeRecord(kChildren, 1, 1, {});
        // Cuts off the final int, which is the child count because the node was written without
        // children, and the next line puts the bad count in its place.
        kChildren.m_kData.resize(kChildren.m_kData.size() - 4);
        kChildren.Int(iCount);
        // The three counts are the largest int, a negative one, and 0x40000000, whose size at four
        // bytes an id is 2^32 and would wrap to 0 in 32-bit arithmetic, seeming to fit.
        EXPECT_FALSE(Load(kChildren.m_kData)) << iCount;
    }
}

TEST(SceneStream, NodeCyclesAreRefusedAndGrowStepsMended)
{
    RegisterEngineClasses();
    {
        CBytes k;
        k.Header(2, 0, 1);
        // The record has link id 1 and lists 1 as its only child.
        NodeRecord(k, 1, 1, {1});
        EXPECT_FALSE(Load(k.m_kData)) << "a node that is its own child";
    }
    {
        CBytes k;
        k.Header(2, 0, 2);
        NodeRecord(k, 1, 1, {2});
        NodeRecord(k, 2, 1, {1});
        EXPECT_FALSE(Load(k.m_kData)) << "two nodes that are each other's child";
    }
    {
        CBytes k;
        k.Header(2, 0, 2);
        // The root has grow step 0 and two slots, an empty one and node 2. Node 2 has grow step
        // -3, so both zero and negative steps are covered.
        NodeRecord(k, 1, 0, {0, 2});
        NodeRecord(k, 2, -3, {});
        SmartPointer<CObject> spkLoaded = Load(k.m_kData);
        CNode* pkRoot = KdDynamicCast<CNode>(spkLoaded.Get());
        ASSERT_TRUE(pkRoot);
        // Steps below 1 are replaced by 1 and do not cause the stream to be refused.
        EXPECT_EQ(pkRoot->GetGrowStep(), 1);
        // Id 0 keeps its slot as an empty child, so node 2 stays at index 1.
        EXPECT_FALSE(pkRoot->GetChild(0));
        ASSERT_TRUE(pkRoot->GetChild(1));
        EXPECT_EQ(KdDynamicCast<CNode>(pkRoot->GetChild(1).Get())->GetGrowStep(), 1);
        EXPECT_EQ(pkRoot->GetChild(1)->GetParent(), pkRoot);
    }
    {
        // A record naming a mesh as a node's child where a UVW map stands.
        CBytes k;
        k.Header(2, 0, 2);
        NodeRecord(k, 1, 1, {2});
        // The id that the node names does exist in the stream, so this case turns on the class of
        // the object found, not on a missing record.
        k.Str("CTriMeshUVWMap").Int(2).Str("").Int(0).Int(0).Int(0);
        k.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);
        EXPECT_FALSE(Load(k.m_kData)) << "a child that is not a spatial";
    }
}

TEST(SceneRegistry, SceneClassesRegisterAsTheEngineSays)
{
    RegisterEngineClasses();
    // The two flags are separate because a class can be known to the factory and still have no
    // creator, as CSpatial and CGeometry are. Looking up a creator gives null both for those and
    // for unknown names, so the first flag is needed to tell them apart.
    struct SCase
    {
        const char* pcName;
        bool bRegistered;
        bool bCreator;
    } akCases[] = {
        {"CSpatial", true, false},      {"CNode", true, true},
        {"CGeometry", true, false},     {"CTriMesh", true, true},
        {"CTriMeshUVWMap", true, true}, {"CShape", true, false},
        {"CRectangle", true, true},     {"CCircle", true, true},
        {"CLine", true, true},          {"CRenderState", true, false},
        {"CMaterialBase", true, false}, {"CLinkControl", true, true},
        {"CBillboardNode", true, true}, {"CRenderer", false, false},
        {"CGDIRenderer", false, false}, {"CBoneMesh", false, false},
    };
    for (const SCase& rkCase : akCases)
    {
        EXPECT_EQ(ClassFactoryContains(rkCase.pcName), rkCase.bRegistered) << rkCase.pcName;
        EXPECT_EQ(ClassFactoryFind(rkCase.pcName) != nullptr, rkCase.bCreator) << rkCase.pcName;
    }
    // Type records exist for the unregistered classes too.
    CBoneMesh kBoneMesh;
    EXPECT_TRUE(kBoneMesh.IsDerived(&CTriMesh::ms_kType));
    // Derivation runs one way only: a bone mesh is a mesh, but a mesh is not a bone mesh.
    EXPECT_FALSE(CTriMesh().IsDerived(&CBoneMesh::ms_kType));
    EXPECT_STREQ(CGDIRenderer().GetType()->GetName(), "CGDIRenderer");
    EXPECT_EQ(CGDIRenderer::ms_kType.GetBase(), &CRenderer::ms_kType);
    SmartPointer<CObject> spkClone = CBillboardNode().Clone();
    // The clone must keep the exact class. A copy made as a plain CNode would have a different
    // type record.
    EXPECT_EQ(spkClone->GetType(), &CBillboardNode::ms_kType);
}

TEST(BitArrayStream, RoundTripAndWordCountsHeldToTheBytesLeft)
{
    // 33 bits need two 32-bit words. Bit 32 is the first bit of the second word, so setting it
    // proves that both words are stored.
    BitArray kBits(33);
    kBits.SetBit(32, true);
    kBits.SetBit(3, true);
    CStream kOut;
    kOut.ResetForWrite((size_t)kBits.GetDiskUsed());
    kBits.Save(kOut);
    ASSERT_TRUE(kOut.IsOk());
    // The announced size must match the bytes written exactly, neither more nor fewer.
    EXPECT_EQ(kOut.GetPosition(), (size_t)kBits.GetDiskUsed());

    CStream kIn;
    kIn.ResetForRead(kOut.GetBuffer().data(), kOut.GetBuffer().size());
    BitArray kLoaded;
    ASSERT_TRUE(kLoaded.Load(kIn));
    // The count comes back as 33, not rounded up to the 64 bits that two words could hold.
    EXPECT_EQ(kLoaded.GetBitCount(), 33);
    EXPECT_TRUE(kLoaded.GetBit(32));
    EXPECT_TRUE(kLoaded.GetBit(3));
    EXPECT_FALSE(kLoaded.GetBit(4));

    struct SCase
    {
        // Written in this order: bit count, word count and a flag saying whether the words are
        // stored. Refused are 33 bits with a single word, a negative bit count, and 0x40000000
        // words, whose byte size of 2^32 would wrap to 0 in 32 bits. The huge count is refused
        // even when the flag says no words are stored.
        int32_t iBits, iWords, iPresent;
        int iWordsFollowing;
        bool bOk;
    } akCases[] = {
        {33, 2, 1, 2, true},           {33, 2, 0, 2, true},           {33, 1, 1, 1, false},
        {33, 0x40000000, 1, 2, false}, {64, 0x40000000, 0, 0, false}, {-1, 0, 0, 0, false},
    };
    for (const SCase& rkCase : akCases)
    {
        CBytes k;
        k.Int(rkCase.iBits).Int(rkCase.iWords).Int(rkCase.iPresent);
        // Each word is -1, so all its bits are set.
        for (int i = 0; i < rkCase.iWordsFollowing; ++i)
            k.Int(-1);
        CStream kStream;
        kStream.ResetForRead(k.m_kData.data(), k.m_kData.size());
        BitArray kArray;
        EXPECT_EQ(kArray.Load(kStream), rkCase.bOk) << rkCase.iBits << "/" << rkCase.iWords;
        if (rkCase.bOk && !rkCase.iPresent)
        {
            // The words after the cleared flag are all ones, so a clear bit 0 shows that they were
            // not taken as contents.
            EXPECT_FALSE(kArray.GetBit(0)); // no words: cleared bits
        }
    }
}

TEST(SceneStream, CorruptedBytesAreRefusedOrGiveAUsableScene)
{
    SmartPointer<CNode> spkRoot = new CNode;
    spkRoot->AttachChild(FullMesh());
    CNode* pkHolder = new CNode;
    spkRoot->AttachChild(pkHolder);
    pkHolder->AttachChild(new CCircle);
    pkHolder->AttachChild(new CLine);
    CLinkControl* pkLink = new CLinkControl;
    pkLink->AddKey(0.0f, spkRoot->GetChild(0), Matrix4::IDENTITY);
    pkHolder->AttachControl(pkLink);
    const std::vector<uint8_t> kBytes = Save(spkRoot);
    ASSERT_FALSE(kBytes.empty());

    // A fixed pseudo-random sequence of single-byte changes past the header.
    TestBytes::CCorrupter kCorrupter(12345u, {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x10});
    // Counts the scenes that were really exercised. Without it the test would pass if every
    // changed stream were refused.
    int iLoaded = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // Each round starts from the intact bytes, so changes do not pile up and any failing round
        // differs from the original by that one change.
        std::vector<uint8_t> kBroken = kCorrupter.Broken(kBytes, CStream::HEADER_SIZE, i);
        SmartPointer<CObject> spkLoaded = Load(kBroken);
        // Null both when the stream was refused and when the loaded root is no longer a spatial.
        // Either outcome is accepted.
        CSpatial* pkSpatial = KdDynamicCast<CSpatial>(spkLoaded.Get());
        if (!pkSpatial)
            continue;
        // Whatever loads can be updated, drawn and written without harm.
        ++iLoaded;
        pkSpatial->UpdateSubtree(0.0f, true);
        // Declared before the renderer that draws into it, so it is destroyed after the renderer.
        CRecordingDC kDC;
        CGDIRenderer kRenderer(&kDC);
        kRenderer.DrawScene(pkSpatial);
        CHtmlPage kPage;
        // The folder is one that should not exist, so the run leaves no page files behind. The
        // check below looks at the lines gathered in memory.
        pkSpatial->WriteHTML("/nonexistent-folder-for-pages/", kPage);
        EXPECT_FALSE(kPage.GetLines().empty());
    }
    // Most changes land in floats and names, which load.
    EXPECT_GT(iLoaded, 0);
}

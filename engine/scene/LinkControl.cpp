/*
 * Stores a timed list of targets with offset matrices and answers which pair applies at a given
 * time. Times, targets and matrices are parallel arrays joined by index, and GetObjectAt and
 * GetMatrixAt both go through FindKeyIndex. Load leaves empty target slots that Link fills in the
 * same order. The relink methods later swap targets for others by name or by copy map, without
 * changing any slot's position.
 */
#include "engine/scene/LinkControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Node.h"
#include "engine/core/Stream.h"

#include <algorithm>

KD_IMPLEMENT_RTTI(CLinkControl, CControl)

void CLinkControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CLinkControl>);
}

CLinkControl::CLinkControl() : m_iKeyCache(0) {}

CLinkControl::CLinkControl(const CLinkControl& rkSource)
    : CControl(rkSource), m_kLinkMatrices(rkSource.m_kLinkMatrices),
      m_kLinkObjects(rkSource.m_kLinkObjects), m_kLinkTimes(rkSource.m_kLinkTimes),
      m_iKeyCache(rkSource.m_iKeyCache)
{
}

CLinkControl::~CLinkControl() = default;

CObject* CLinkControl::Clone() const
{
    return new CLinkControl(*this);
}

CObject* CLinkControl::DeepCopy(CCopyMap& rkMap) const
{
    // Returns the copy made earlier, if there is one, instead of making a second.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

bool CLinkControl::Update(float fTime)
{
    return false;
}

// Writes no matrix itself; the keys are only handed out through GetObjectAt and GetMatrixAt.
int CLinkControl::UpdateTransform(float fTime)
{
    return -1;
}

// Pushes to all three arrays together so that the indices stay aligned. Nothing is sorted here.
// The target is kept as a plain pointer.
void CLinkControl::AddKey(float fTime, CObject* pkTarget, const Matrix4& kOffset)
{
    m_kLinkTimes.push_back(fTime);
    m_kLinkObjects.push_back(pkTarget);
    m_kLinkMatrices.push_back(kOffset);
}

int CLinkControl::FindKeyIndex(float fTime)
{
    if (m_kLinkTimes.empty())
        return -1;
    // The cached index can be stale after the arrays were reloaded or changed from outside, as
    // they are public, so one out of range restarts at 0.
    if (m_iKeyCache < 0 || m_iKeyCache >= (int)m_kLinkTimes.size())
        m_iKeyCache = 0;
    float fFraction = 0.0f;
    int iIndex0 = 0;
    int iIndex1 = 0;
    FindKey(GetControlTime(fTime), m_kLinkTimes.data(), (int)m_kLinkTimes.size(), m_iKeyCache,
            fFraction, iIndex0, iIndex1);
    // Links switch in steps, so the fraction and the second index are dropped. With times 0, 2 and
    // 5, control time 3 gives index 1, and that key holds until 5.
    return iIndex0;
}

CObject* CLinkControl::GetObjectAt(float fTime)
{
    if (m_kLinkObjects.empty())
        return nullptr;
    int iIndex = FindKeyIndex(fTime);
    // The arrays may differ in length (a stream says so); a key without a
    // target entry has none.
    if (iIndex < 0 || iIndex >= (int)m_kLinkObjects.size())
        return nullptr;
    return m_kLinkObjects[(size_t)iIndex];
}

Matrix4 CLinkControl::GetMatrixAt(float fTime)
{
    if (m_kLinkMatrices.empty())
        return Matrix4::IDENTITY;
    int iIndex = FindKeyIndex(fTime);
    // A key without a matrix entry gets the identity, so the target applies with no offset.
    if (iIndex < 0 || iIndex >= (int)m_kLinkMatrices.size())
        return Matrix4::IDENTITY;
    return m_kLinkMatrices[(size_t)iIndex];
}

// A spatial placed under its own descendant, or under itself, would need its own world matrix to
// compute that matrix.
CObject* CLinkControl::RefuseOwnStructure(CObject* pkCandidate, const char* pcName)
{
    if (!pkCandidate || !m_pkObject)
        return pkCandidate;
    std::vector<CObject*> kOwn;
    // Only nodes with the given name are collected, so pcName has to be the candidate's name for
    // the test to find it.
    m_pkObject->FindAllObjects(kOwn, pcName, &CNode::ms_kType, true);
    if (std::find(kOwn.begin(), kOwn.end(), pkCandidate) != kOwn.end())
        return nullptr;
    return pkCandidate;
}

bool CLinkControl::RelinkByName(CObject* pkRoot)
{
    std::vector<CObject*> kOld;
    // The old list is moved aside and rebuilt with one push per entry. An entry that finds no
    // match becomes null instead of being dropped, which would shift later targets onto the wrong
    // times.
    kOld.swap(m_kLinkObjects);
    for (CObject* pkEntry : kOld)
    {
        CObject* pkCandidate = nullptr;
        if (pkEntry && pkRoot)
        {
            pkCandidate = pkRoot->FindObject(pkEntry->GetName(), &CNode::ms_kType, true);
            pkCandidate = RefuseOwnStructure(pkCandidate, pkEntry->GetName());
        }
        m_kLinkObjects.push_back(pkCandidate);
    }
    return CControl::RelinkByName(pkRoot);
}

bool CLinkControl::RelinkByCopyMap(CCopyMap& rkMap)
{
    std::vector<CObject*> kOld;
    kOld.swap(m_kLinkObjects);
    for (CObject* pkEntry : kOld)
    {
        CObject* pkCandidate = nullptr;
        if (pkEntry)
        {
            // Looks up the copy of the old target by its object id; a target that was not copied
            // leaves the slot empty.
            pkCandidate = rkMap.Find(pkEntry->GetObjectId());
            pkCandidate = RefuseOwnStructure(pkCandidate, pkEntry->GetName());
        }
        m_kLinkObjects.push_back(pkCandidate);
    }
    return CControl::RelinkByCopyMap(rkMap);
}

void CLinkControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    // Cleared first, so an early return below leaves the arrays not yet reached empty rather than
    // holding old keys.
    m_kLinkMatrices.clear();
    m_kLinkObjects.clear();
    m_kLinkTimes.clear();

    int iMatrices = rkStream.ReadInt();
    // A matrix takes 64 bytes in the stream, and the count must pass this check before it sizes
    // the array.
    if (!rkStream.CheckCount(iMatrices, 64))
        return;
    m_kLinkMatrices.resize((size_t)iMatrices);
    for (Matrix4& rkMatrix : m_kLinkMatrices)
        rkStream.ReadFloats(rkMatrix.Data(), 16);

    int iTargets = rkStream.ReadInt();
    if (!rkStream.CheckCount(iTargets, 4))
        return;
    for (int i = 0; i < iTargets; ++i)
    {
        // Only ids are known at this point. Each gets a null slot, so Link knows how many targets
        // to resolve.
        pkLink->AddLinkId(rkStream.ReadInt());
        m_kLinkObjects.push_back(nullptr);
    }

    int iTimes = rkStream.ReadInt();
    if (!rkStream.CheckCount(iTimes, 4))
        return;
    m_kLinkTimes.resize((size_t)iTimes);
    rkStream.ReadFloats(m_kLinkTimes.data(), (size_t)iTimes);
}

void CLinkControl::Link(CStream& rkStream, CStreamLink* pkLink)
{
    // The base goes first because its Load also ran first. LinkPlain is given no id, so the calls
    // must follow the order in which the ids were added.
    CControl::Link(rkStream, pkLink);
    for (CObject*& rpkTarget : m_kLinkObjects)
        rpkTarget = rkStream.LinkPlain(pkLink);
}

void CLinkControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteInt((int32_t)m_kLinkMatrices.size());
    for (const Matrix4& rkMatrix : m_kLinkMatrices)
        rkStream.WriteFloats(rkMatrix.Data(), 16);
    rkStream.WriteInt((int32_t)m_kLinkObjects.size());
    for (CObject* pkTarget : m_kLinkObjects)
        rkStream.WriteLinkId(pkTarget);
    rkStream.WriteInt((int32_t)m_kLinkTimes.size());
    rkStream.WriteFloats(m_kLinkTimes.data(), m_kLinkTimes.size());
}

int CLinkControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + (int)(sizeof(CLinkControl) - sizeof(CControl)) +
           (int)(m_kLinkMatrices.size() * sizeof(Matrix4) +
                 m_kLinkObjects.size() * sizeof(CObject*) + m_kLinkTimes.size() * sizeof(float));
}

int CLinkControl::GetDiskUsed() const
{
    // The 12 bytes are the three array counts; a matrix takes 64 bytes, a link id or a time 4.
    return CControl::GetDiskUsed() + 12 + 64 * (int)m_kLinkMatrices.size() +
           4 * (int)m_kLinkObjects.size() + 4 * (int)m_kLinkTimes.size();
}

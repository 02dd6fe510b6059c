/*
 * Turns keyed rotation, translation and scale channels into the local matrix of the bound spatial.
 * UpdateTransform passes the time to WriteLocalMatrix, which has Evaluate look up a key pair and
 * the Interpolate methods blend it, then composes the matrix. With inherit flags set, Evaluate
 * also runs on the parent's keyframe control so that parts of its motion can be divided out.
 * Evaluate keeps its key positions in m_aiKeyCache between calls, and Load and Save depend on one
 * shared field order.
 */
#include "engine/scene/KeyframeControl.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Spatial.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CKeyframeControl, CControl)

namespace
{
// Clamps an index to the last element: index 5 with 3 elements gives 2. An empty array gives -1,
// so callers must handle that case before they index with the result.
int LastIndex(int iIndex, size_t uiCount)
{
    return iIndex < (int)uiCount ? iIndex : (int)uiCount - 1;
}

bool ReadFloatArray(CStream& rkStream, std::vector<float>& rkArray)
{
    int iCount = rkStream.ReadInt();
    // The count comes from the stream, so it is checked at 4 bytes per element before it sizes the
    // array.
    if (!rkStream.CheckCount(iCount, 4))
        return false;
    // New elements go behind those the array already holds.
    size_t uiStart = rkArray.size();
    rkArray.resize(uiStart + (size_t)iCount);
    return rkStream.ReadFloats(rkArray.data() + uiStart, (size_t)iCount);
}

// Each element is filled as uiFloats consecutive floats laid straight over the object, so T must
// consist of exactly that many floats: 4 for a quaternion, 3 for a vector.
template <class T> bool ReadRawArray(CStream& rkStream, std::vector<T>& rkArray, size_t uiFloats)
{
    int iCount = rkStream.ReadInt();
    if (!rkStream.CheckCount(iCount, 4 * uiFloats))
        return false;
    size_t uiStart = rkArray.size();
    rkArray.resize(uiStart + (size_t)iCount);
    for (int i = 0; i < iCount; ++i)
        rkStream.ReadFloats(reinterpret_cast<float*>(&rkArray[uiStart + (size_t)i]), uiFloats);
    // The loop ignores the result of each single read; a failure shows up here in the stream's
    // state.
    return rkStream.IsOk();
}

// Writes the count and then the elements, the layout both readers above expect. With uiFloats 1 it
// also serves the time arrays.
template <class T>
void WriteRawArray(CStream& rkStream, const std::vector<T>& rkArray, size_t uiFloats)
{
    rkStream.WriteInt((int32_t)rkArray.size());
    for (const T& rkElement : rkArray)
        rkStream.WriteFloats(reinterpret_cast<const float*>(&rkElement), uiFloats);
}
} // namespace

void CKeyframeControl::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CKeyframeControl>);
}

CKeyframeControl::CKeyframeControl()
    : m_bUseDefaultMatrix(false), m_kDefaultMatrix(Matrix4::IDENTITY), m_aiKeyCache{0, 0, 0, 0},
      m_iInheritFlags(0)
{
}

CKeyframeControl::CKeyframeControl(const CKeyframeControl& rkSource)
    : CControl(rkSource), m_bUseDefaultMatrix(rkSource.m_bUseDefaultMatrix),
      m_kDefaultMatrix(rkSource.m_kDefaultMatrix), m_kRotationKeys(rkSource.m_kRotationKeys),
      m_kTranslationKeys(rkSource.m_kTranslationKeys), m_kScaleKeys(rkSource.m_kScaleKeys),
      m_kKeyTimes(rkSource.m_kKeyTimes), m_kRotationTimes(rkSource.m_kRotationTimes),
      m_kTranslationTimes(rkSource.m_kTranslationTimes),
      m_kScaleTimes(rkSource.m_kScaleTimes), m_aiKeyCache{rkSource.m_aiKeyCache[0],
                                                          rkSource.m_aiKeyCache[1],
                                                          rkSource.m_aiKeyCache[2],
                                                          rkSource.m_aiKeyCache[3]},
      m_iInheritFlags(rkSource.m_iInheritFlags)
{
}

CKeyframeControl::~CKeyframeControl() = default;

CObject* CKeyframeControl::Clone() const
{
    return new CKeyframeControl(*this);
}

// An object already in the map returns its existing copy, so one reached by several paths is
// copied once.
CObject* CKeyframeControl::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    return CControl::DeepCopy(rkMap);
}

bool CKeyframeControl::Update(float fTime)
{
    return false;
}

void CKeyframeControl::InterpolateRotation(float fFraction, int iIndex0, int iIndex1,
                                           Matrix3& rkRotation) const
{
    // This exit also keeps LastIndex from returning -1 as an index below.
    if (m_kRotationKeys.empty())
    {
        rkRotation = Matrix3::IDENTITY;
        return;
    }
    Quaternion kQ;
    Quaternion::Slerp(kQ, fFraction,
                      m_kRotationKeys[(size_t)LastIndex(iIndex0, m_kRotationKeys.size())],
                      m_kRotationKeys[(size_t)LastIndex(iIndex1, m_kRotationKeys.size())]);
    rkRotation = kQ.ToRotationMatrix();
}

void CKeyframeControl::InterpolateTranslation(float fFraction, int iIndex0, int iIndex1,
                                              Vector3& rkTranslation) const
{
    if (m_kTranslationKeys.empty())
    {
        rkTranslation = Vector3::ZERO;
        return;
    }
    // Each index is clamped on its own. With 2 keys and indices 2 and 3, both land on key 1 and
    // the value holds still.
    const Vector3& rkK0 = m_kTranslationKeys[(size_t)LastIndex(iIndex0, m_kTranslationKeys.size())];
    const Vector3& rkK1 = m_kTranslationKeys[(size_t)LastIndex(iIndex1, m_kTranslationKeys.size())];
    // Linear blend: keys 10 and 20 at fraction 0.25 give 12.5.
    rkTranslation = rkK0 + (rkK1 - rkK0) * fFraction;
}

void CKeyframeControl::InterpolateScale(float fFraction, int iIndex0, int iIndex1,
                                        Vector3& rkScale) const
{
    if (m_kScaleKeys.empty())
    {
        // One is the neutral scale; zero would collapse the matrix.
        rkScale = Vector3::ONE;
        return;
    }
    const Vector3& rkK0 = m_kScaleKeys[(size_t)LastIndex(iIndex0, m_kScaleKeys.size())];
    const Vector3& rkK1 = m_kScaleKeys[(size_t)LastIndex(iIndex1, m_kScaleKeys.size())];
    rkScale = rkK0 + (rkK1 - rkK0) * fFraction;
}

// A non-empty m_kKeyTimes drives all three channels and the separate time arrays are then ignored.
// Otherwise each channel follows its own times, and one without times keeps its neutral value even
// if it has keys.
void CKeyframeControl::Evaluate(float fTime, Matrix3& rkRotation, Vector3& rkTranslation,
                                Vector3& rkScale)
{
    float fX = GetControlTime(fTime);
    rkRotation = Matrix3::IDENTITY;
    rkTranslation = Vector3::ZERO;
    rkScale = Vector3::ONE;
    float fFraction = 0.0f;
    int iIndex0 = 0;
    int iIndex1 = 0;
    if (!m_kKeyTimes.empty())
    {
        // Slot 0 of the cache belongs to the shared times, slots 1 to 3 to rotation, translation
        // and scale. Separate slots keep one channel's position from disturbing another's.
        FindKey(fX, m_kKeyTimes.data(), (int)m_kKeyTimes.size(), m_aiKeyCache[0], fFraction,
                iIndex0, iIndex1);
        InterpolateRotation(fFraction, iIndex0, iIndex1, rkRotation);
        InterpolateTranslation(fFraction, iIndex0, iIndex1, rkTranslation);
        InterpolateScale(fFraction, iIndex0, iIndex1, rkScale);
        return;
    }
    if (!m_kRotationTimes.empty())
    {
        FindKey(fX, m_kRotationTimes.data(), (int)m_kRotationTimes.size(), m_aiKeyCache[1],
                fFraction, iIndex0, iIndex1);
        InterpolateRotation(fFraction, iIndex0, iIndex1, rkRotation);
    }
    if (!m_kTranslationTimes.empty())
    {
        FindKey(fX, m_kTranslationTimes.data(), (int)m_kTranslationTimes.size(), m_aiKeyCache[2],
                fFraction, iIndex0, iIndex1);
        InterpolateTranslation(fFraction, iIndex0, iIndex1, rkTranslation);
    }
    if (!m_kScaleTimes.empty())
    {
        FindKey(fX, m_kScaleTimes.data(), (int)m_kScaleTimes.size(), m_aiKeyCache[3], fFraction,
                iIndex0, iIndex1);
        InterpolateScale(fFraction, iIndex0, iIndex1, rkScale);
    }
}

int CKeyframeControl::UpdateTransform(float fTime)
{
    return WriteLocalMatrix(fTime);
}

int CKeyframeControl::WriteLocalMatrix(float fTime)
{
    CSpatial* pkSpatial = KdDynamicCast<CSpatial>(m_pkObject);
    if (!pkSpatial)
        return -1;
    // A reference into the spatial, so every write below changes its local matrix directly.
    Matrix4& rkL = pkSpatial->m_kMatrix;
    if (!m_bActive)
    {
        // Without a default the matrix stays as it was and the update count is not raised.
        if (!m_bUseDefaultMatrix)
            return -1;
        rkL = m_kDefaultMatrix;
        pkSpatial->IncrementUpdateCount();
        return 0;
    }

    Matrix3 kR;
    Vector3 kT;
    Vector3 kS;
    Evaluate(fTime, kR, kT, kS);
    // Translation is left out here and added at the end, so that the inverse applied for the
    // parent does not turn or scale this control's own offset.
    rkL = Matrix4::Compose(&kR, nullptr, &kS);

    // Cancel the chosen components of the parent's keyframe animation.
    CSpatial* pkParent = pkSpatial->GetParent();
    CControl* pkParentControls = pkParent ? pkParent->GetFirstControl() : nullptr;
    // With no flags set the search through the parent's controls is skipped altogether.
    CKeyframeControl* pkParentKeys =
        m_iInheritFlags != 0 && pkParentControls
            ? KdDynamicCast<CKeyframeControl>(
                  pkParentControls->FindObject(nullptr, &CKeyframeControl::ms_kType, true))
            : nullptr;
    if (pkParentKeys)
    {
        Matrix3 kPR;
        Vector3 kPT;
        Vector3 kPS;
        pkParentKeys->Evaluate(fTime, kPR, kPT, kPS);
        Quaternion kQ = Quaternion::FromRotationMatrix(kPR);
        // A cleared bit replaces the parent's component with its neutral value, so the inverse
        // built below does not touch it. Neutral is 0 for translation and for the quaternion's x,
        // y and z, but 1 for scale.
        if (!(m_iInheritFlags & IF_TRANSLATE_X))
            kPT.x = 0.0f;
        if (!(m_iInheritFlags & IF_TRANSLATE_Y))
            kPT.y = 0.0f;
        if (!(m_iInheritFlags & IF_TRANSLATE_Z))
            kPT.z = 0.0f;
        if (!(m_iInheritFlags & IF_ROTATE_X))
            kQ.x = 0.0f;
        if (!(m_iInheritFlags & IF_ROTATE_Y))
            kQ.y = 0.0f;
        if (!(m_iInheritFlags & IF_ROTATE_Z))
            kQ.z = 0.0f;
        if (!(m_iInheritFlags & IF_SCALE_X))
            kPS.x = 1.0f;
        if (!(m_iInheritFlags & IF_SCALE_Y))
            kPS.y = 1.0f;
        if (!(m_iInheritFlags & IF_SCALE_Z))
            kPS.z = 1.0f;
        Matrix3 kQR = kQ.ToRotationMatrix();
        Matrix4 kE = Matrix4::Compose(&kQR, nullptr, &kPS);
        Matrix4 kEInverse;
        Matrix4Inverse(kEInverse, kE);
        // Vectors are rows, so the inverse stands to the right of the local matrix, where it meets
        // the parent's transform and undoes the chosen parts.
        Matrix4Multiply(rkL, rkL, kEInverse);
        Vector3 kShift;
        // The parent's offset is negated and taken back through its scale and rotation. With a
        // parent scale of 2 and offset of 5 on x, both flagged, the shift is -2.5, which the
        // parent maps to -2.5 * 2 + 5 = 0.
        Vector3TransformCoord(kShift, -kPT, kEInverse);
        rkL[3][0] += kShift.x;
        rkL[3][1] += kShift.y;
        rkL[3][2] += kShift.z;
    }

    // The own translation stays in the parent's frame: in that example an offset of 3 still ends
    // up at 6.
    rkL[3][0] += kT.x;
    rkL[3][1] += kT.y;
    rkL[3][2] += kT.z;
    pkSpatial->IncrementUpdateCount();
    return 0;
}

void CKeyframeControl::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CControl::Load(rkStream, pkLink);
    rkStream.ReadFloats(m_kDefaultMatrix.Data(), 16);
    m_bUseDefaultMatrix = rkStream.ReadBool();
    // The order must match Save. The chain stops at the first array that fails, since everything
    // after it would be read from the wrong position; the flags and cache then keep their earlier
    // values.
    if (!ReadRawArray(rkStream, m_kRotationKeys, 4) ||
        !ReadRawArray(rkStream, m_kTranslationKeys, 3) ||
        !ReadRawArray(rkStream, m_kScaleKeys, 3) || !ReadFloatArray(rkStream, m_kKeyTimes) ||
        !ReadFloatArray(rkStream, m_kRotationTimes) ||
        !ReadFloatArray(rkStream, m_kTranslationTimes) || !ReadFloatArray(rkStream, m_kScaleTimes))
        return;
    m_iInheritFlags = rkStream.ReadInt();
    // The cache is not streamed, and old positions mean nothing for newly read times.
    for (int& riCache : m_aiKeyCache)
        riCache = 0;
}

void CKeyframeControl::Save(CStream& rkStream)
{
    CControl::Save(rkStream);
    rkStream.WriteFloats(m_kDefaultMatrix.Data(), 16);
    rkStream.WriteBool(m_bUseDefaultMatrix);
    WriteRawArray(rkStream, m_kRotationKeys, 4);
    WriteRawArray(rkStream, m_kTranslationKeys, 3);
    WriteRawArray(rkStream, m_kScaleKeys, 3);
    WriteRawArray(rkStream, m_kKeyTimes, 1);
    WriteRawArray(rkStream, m_kRotationTimes, 1);
    WriteRawArray(rkStream, m_kTranslationTimes, 1);
    WriteRawArray(rkStream, m_kScaleTimes, 1);
    rkStream.WriteInt(m_iInheritFlags);
}

// The base part is subtracted from the object size because the base call already counts it. Arrays
// count by size, not by reserved capacity.
int CKeyframeControl::GetMemoryUsed() const
{
    return CControl::GetMemoryUsed() + (int)(sizeof(CKeyframeControl) - sizeof(CControl)) +
           (int)(m_kRotationKeys.size() * sizeof(Quaternion) +
                 (m_kTranslationKeys.size() + m_kScaleKeys.size()) * sizeof(Vector3) +
                 (m_kKeyTimes.size() + m_kRotationTimes.size() + m_kTranslationTimes.size() +
                  m_kScaleTimes.size()) *
                     sizeof(float));
}

int CKeyframeControl::GetDiskUsed() const
{
    // The fixed 97 bytes are the matrix (64), the bool (1), seven array counts (28) and the flags
    // (4).
    return CControl::GetDiskUsed() + 97 + 16 * (int)m_kRotationKeys.size() +
           12 * (int)m_kTranslationKeys.size() + 12 * (int)m_kScaleKeys.size() +
           4 * (int)(m_kKeyTimes.size() + m_kRotationTimes.size() + m_kTranslationTimes.size() +
                     m_kScaleTimes.size());
}

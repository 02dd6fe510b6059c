#pragma once
// Animates its spatial's local matrix from keyed rotation, translation and
// scale channels during the world update. It can cancel chosen components of
// a parent's keyframe animation and, while inactive, pin the local matrix to
// a stored default.

#include "engine/core/Control.h"
#include "engine/core/Matrix3.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

#include <vector>

class CKeyframeControl : public CControl
{
    KD_DECLARE_RTTI
public:
    // Bits of m_iInheritFlags: a set bit leaves that component of the
    // parent's animation as evaluated, so it is cancelled in this child.
    enum InheritBits
    {
        IF_TRANSLATE_X = 1,
        IF_TRANSLATE_Y = 2,
        IF_TRANSLATE_Z = 4,
        IF_ROTATE_X = 8,
        IF_ROTATE_Y = 16,
        IF_ROTATE_Z = 32,
        IF_SCALE_X = 64,
        IF_SCALE_Y = 128,
        IF_SCALE_Z = 256
    };

    CKeyframeControl();
    CKeyframeControl(const CKeyframeControl& rkSource);
    ~CKeyframeControl() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    // Does nothing: the control works in UpdateTransform.
    bool Update(float fTime) override;
    // 0 when it wrote the local matrix, -1 when not.
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    // Rotation, translation and scale at the control time of fTime.
    void Evaluate(float fTime, Matrix3& rkRotation, Vector3& rkTranslation, Vector3& rkScale);
    // One channel between keys i0 and i1. A key array shorter than the time
    // array that indexes it is read at its last key.
    void InterpolateRotation(float fFraction, int iIndex0, int iIndex1, Matrix3& rkRotation) const;
    void InterpolateTranslation(float fFraction, int iIndex0, int iIndex1,
                                Vector3& rkTranslation) const;
    void InterpolateScale(float fFraction, int iIndex0, int iIndex1, Vector3& rkScale) const;

    bool m_bUseDefaultMatrix;
    Matrix4 m_kDefaultMatrix;
    std::vector<Quaternion> m_kRotationKeys;
    std::vector<Vector3> m_kTranslationKeys;
    std::vector<Vector3> m_kScaleKeys;
    std::vector<float> m_kKeyTimes;
    std::vector<float> m_kRotationTimes;
    std::vector<float> m_kTranslationTimes;
    std::vector<float> m_kScaleTimes;
    int m_aiKeyCache[4];
    int m_iInheritFlags;

protected:
    // The local matrix for the time, written into the bound spatial.
    int WriteLocalMatrix(float fTime);
};

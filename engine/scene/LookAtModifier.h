#pragma once
// Turns its spatial so that one axis points at a target, with a second axis
// taken from an up reference. Runs after the world matrix is composed: it
// overwrites the world rotation with the aiming frame and sets the local
// rotation so that the parent's rotation gives the same frame. Timed records
// choose target, up reference and axes.

#include "engine/core/Matrix4.h"
#include "engine/core/Modifier.h"

#include <vector>

class CLookAtModifier : public CModifier
{
    KD_DECLARE_RTTI
public:
    // The two (aim, up) combinations acted on; the side axis is then 0.
    enum LookAtKind
    {
        LA_AIM_Z_UP_Y,
        LA_AIM_Y_UP_Z
    };

    struct LookAtRecord
    {
        float m_fAimAxis = 2.0f;
        float m_fUpAxis = 1.0f;
        float m_fSideAxis = 0.0f;
        float m_afCarried[3] = {};
        float m_fTime = 0.0f;
        float m_fCarried = 0.0f;
    };

    CLookAtModifier();
    CLookAtModifier(const CLookAtModifier& rkSource);
    ~CLookAtModifier() override;

    CObject* Clone() const override;
    CObject* DeepCopy(CCopyMap& rkMap) const override;
    void Load(CStream& rkStream, CStreamLink* pkLink) override;
    void Link(CStream& rkStream, CStreamLink* pkLink) override;
    void Save(CStream& rkStream) override;
    int GetMemoryUsed() const override;
    int GetDiskUsed() const override;
    bool Update(float fTime) override;
    bool RelinkByName(CObject* pkRoot) override;
    bool RelinkByCopyMap(CCopyMap& rkMap) override;
    // Always 1. Ignores m_bActive and uses the caller's time as it is.
    int UpdateTransform(float fTime) override;

    static void RegisterFactory();

    // Appends a record with its target and up reference (none: the bound
    // spatial itself).
    void AddRecord(const LookAtRecord& rkRecord, CObject* pkTarget, CObject* pkUp);

    int m_iCurrentRecord;
    std::vector<Matrix4> m_kLookAtMatrices;
    std::vector<CObject*> m_kLookAtTargets;
    std::vector<CObject*> m_kLookAtUps;
    std::vector<LookAtRecord> m_kLookAtRecords;
};

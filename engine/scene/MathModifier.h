#pragma once
// Gives its spatial a lagging, springy motion relative to a pivot: a point
// follows the spatial's world position through a damped spring with gravity,
// limited in how far it lags and how fast its direction from the pivot
// turns; the pivot's world rotation turns with it and the spatial's world
// position moves to the point. Acts only below an ancestor named
// "LowerTorso", at most once per 16.6 time units.

#include "engine/core/Matrix3.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Modifier.h"
#include "engine/core/Vector3.h"

#include <vector>

class CMathModifier : public CModifier
{
    KD_DECLARE_RTTI
public:
    enum MathMode
    {
        MM_SPRING = 0,
        MM_NONE = 1
    };

    static constexpr int HISTORY_LENGTH = 5;
    // Updates closer together than this never step the spring.
    static constexpr float MIN_STEP = 16.6f;

    struct HistoryEntry
    {
        float m_fTime = 0.0f;
        Matrix4 m_kWorld = Matrix4::IDENTITY;
    };

    struct SpringRecord
    {
        float m_fGravity = 0.0f;
        float m_fMaxDistance = 0.0f;
        float m_fStiffness = 0.0f;
        float m_fDamping = 0.0f;
        float m_fMass = 1.0f;
        float m_fMaxAngle = 0.0f; // degrees per step
        float m_fTime = 0.0f;
        float m_fCarried = 0.0f;
    };

    CMathModifier();
    CMathModifier(const CMathModifier& rkSource);
    ~CMathModifier() override;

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

    void Reset();
    void PushHistory(const HistoryEntry& rkEntry1, const HistoryEntry& rkEntry2,
                     const HistoryEntry& rkEntry3);
    // Appends a record with its pivot and two recorded objects; a record
    // with mass 0 is refused (false).
    bool AddRecord(const SpringRecord& rkRecord, CObject* pkPivot, CObject* pkObject2,
                   CObject* pkObject3);

    // The step's mass scaling h for an elapsed time: g = 66.6666 / elapsed,
    // g squared above 1, g from 0.7 to 1, g + 0.4 below 0.7.
    static float MassScale(float fElapsed);

    int m_iMathMode;
    HistoryEntry m_akHistory1[HISTORY_LENGTH];
    HistoryEntry m_akHistory2[HISTORY_LENGTH];
    HistoryEntry m_akHistory3[HISTORY_LENGTH];
    Vector3 m_kSpringVelocity;
    Vector3 m_kSpringPoint;
    Vector3 m_kSpringAccel;
    float m_fLastTime;
    int m_iCurrentRecord;
    std::vector<CObject*> m_kMathObjects1;
    std::vector<CObject*> m_kMathObjects2;
    std::vector<CObject*> m_kMathObjects3;
    std::vector<SpringRecord> m_kSpringRecords;

private:
    void SpringStep(float fTime, size_t uiRecord);
};

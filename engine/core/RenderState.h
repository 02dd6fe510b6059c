#pragma once
// Abstract base of the states hung on spatials and handed down the scene tree
// into each geometry's state slots. The engine defines the mechanism only.

#include "engine/core/Object.h"

class CRenderState : public CObject
{
    KD_DECLARE_RTTI
public:
    // Number of state kinds; a kind is 0 to STATE_KINDS - 1.
    static constexpr int STATE_KINDS = 7;

    CRenderState() = default;
    CRenderState(const CRenderState& rkSource) : CObject(rkSource) {}

    CObject* Clone() const override { return nullptr; }

    // The state's kind, 0 to 6.
    virtual int GetStateType() const = 0;
    // The state that applies for this kind when iCount states of it are
    // pushed; apkEntries[0..iCount-1] are the pushed states, bottom first.
    virtual CRenderState* Resolve(int iCount, CRenderState* const* apkEntries) = 0;

    static void RegisterFactory();
};

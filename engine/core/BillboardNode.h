#pragma once
// A node kind that a stream can name; it behaves exactly as CNode.

#include "engine/core/Node.h"

class CBillboardNode : public CNode
{
    KD_DECLARE_RTTI
public:
    explicit CBillboardNode(int iGrowStep = 1) : CNode(iGrowStep) {}
    CBillboardNode(const CBillboardNode& rkSource) : CNode(rkSource) {}

    // Keeps the billboard type.
    CObject* Clone() const override;

    static void RegisterFactory();
};

#pragma once
// Overwrites the UVWs of its CTriMeshUVWMap with the block stored for the
// key at or before the control time (no interpolation). The key values hold
// one block of as many UVWs as the map has per key, back to back.

#include "engine/scene/VectorKeyControl.h"

class CTriMeshUVWMapControl : public CVectorKeyControl
{
    KD_DECLARE_RTTI
public:
    CTriMeshUVWMapControl();
    CTriMeshUVWMapControl(const CTriMeshUVWMapControl& rkSource);
    ~CTriMeshUVWMapControl() override;

    CObject* Clone() const override;
    // True when bound to a CTriMeshUVWMap and active, else false.
    bool Update(float fTime) override;

    static void RegisterFactory();
};

#pragma once
// A mesh kind that exists only as a type record derived from CTriMesh; it
// is not registered and adds nothing.

#include "engine/core/TriMesh.h"

class CBoneMesh : public CTriMesh
{
    KD_DECLARE_RTTI
};

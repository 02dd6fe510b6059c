/*
 * Supplies the class's type record, with CTriMesh as its base.
 */
#include "engine/core/BoneMesh.h"

KD_IMPLEMENT_RTTI(CBoneMesh, CTriMesh)

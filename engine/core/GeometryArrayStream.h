#pragma once
// Reading and writing the geometry arrays in stream records. Readers check
// the count against the bytes left before allocating; on a bad count the
// stream's error flag is set and the array is left empty.

#include "engine/core/GeometryArray.h"

class CStream;

bool ReadVector3Array(CStream& rkStream, Vector3Array& rkArray, int iCount);
bool ReadIntArray(CStream& rkStream, IntArray& rkArray, int iCount);
void WriteVector3Array(CStream& rkStream, const Vector3Array& rkArray);
void WriteIntArray(CStream& rkStream, const IntArray& rkArray);
// Whether every element lies in [0, iLimit).
bool IndicesBelow(const IntArray& rkArray, int iLimit);

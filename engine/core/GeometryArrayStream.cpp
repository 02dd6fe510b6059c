/*
 * Moves geometry arrays to and from a stream. The caller handles the element count, and these
 * functions handle only the elements.
 */
#include "engine/core/GeometryArrayStream.h"

#include "engine/core/Stream.h"

bool ReadVector3Array(CStream& rkStream, Vector3Array& rkArray, int iCount)
{
    rkArray.Clear();
    // The count is checked at 12 bytes per vector before anything is allocated.
    if (!rkStream.CheckCount(iCount, 12))
        return false;
    // Zero must leave here, because Resize returns false for it and the stream would be marked as
    // failed.
    if (iCount == 0)
        return true;
    if (!rkArray.Resize(iCount))
    {
        rkStream.SetError();
        return false;
    }
    // Reads straight into the vectors as consecutive floats, so Vector3 must be exactly x, y, z
    // without padding.
    return rkStream.ReadFloats(&rkArray.Data()->x, (size_t)iCount * 3);
}

bool ReadIntArray(CStream& rkStream, IntArray& rkArray, int iCount)
{
    rkArray.Clear();
    if (!rkStream.CheckCount(iCount, 4))
        return false;
    if (iCount == 0)
        return true;
    if (!rkArray.Resize(iCount))
    {
        rkStream.SetError();
        return false;
    }
    for (int i = 0; i < iCount; ++i)
        rkArray[i] = rkStream.ReadInt();
    return rkStream.IsOk();
}

void WriteVector3Array(CStream& rkStream, const Vector3Array& rkArray)
{
    if (rkArray.GetQuantity() > 0)
        rkStream.WriteFloats(&rkArray.Data()->x, (size_t)rkArray.GetQuantity() * 3);
}

void WriteIntArray(CStream& rkStream, const IntArray& rkArray)
{
    for (int i = 0; i < rkArray.GetQuantity(); ++i)
        rkStream.WriteInt(rkArray[i]);
}

// An empty array passes; a limit of 4 admits 0 to 3.
bool IndicesBelow(const IntArray& rkArray, int iLimit)
{
    for (int i = 0; i < rkArray.GetQuantity(); ++i)
    {
        if (rkArray[i] < 0 || rkArray[i] >= iLimit)
            return false;
    }
    return true;
}

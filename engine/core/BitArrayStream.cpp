// BitArray's stream form, kept beside the object stream it needs.
#include "engine/core/BitArray.h"
#include "engine/core/Stream.h"

#include <vector>

bool BitArray::Load(CStream& rkStream)
{
    int iBitCount = rkStream.ReadInt();
    int iWordCount = rkStream.ReadInt();
    int iPresent = rkStream.ReadInt();
    if (!rkStream.IsOk() || iBitCount < 0 || iWordCount < 0)
    {
        rkStream.SetError();
        return false;
    }
    // The word count is held to the bytes left even when no words follow,
    // so that a record cannot ask for more memory than its stream could fill.
    if (!rkStream.CheckCount(iWordCount, 4))
        return false;
    std::vector<uint32_t> kWords;
    if (iPresent != 0)
    {
        kWords.resize((size_t)iWordCount);
        for (uint32_t& ruiWord : kWords)
            ruiWord = (uint32_t)rkStream.ReadInt();
    }
    if (!SetRecord(iBitCount, iWordCount, iPresent != 0 ? kWords.data() : nullptr))
    {
        rkStream.SetError();
        return false;
    }
    return rkStream.IsOk();
}

void BitArray::Save(CStream& rkStream)
{
    rkStream.WriteInt(m_iBitCount);
    rkStream.WriteInt(m_iWordCount);
    rkStream.WriteInt(m_auiWord ? 1 : 0);
    for (int i = 0; m_auiWord && i < m_iWordCount; ++i)
        rkStream.WriteInt((int32_t)m_auiWord[(size_t)i]);
}

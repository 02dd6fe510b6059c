/*
 * Streams, copies and reports the one flag of the base, with each override calling CObject first.
 * Load and Save must keep the same order, or the fields that follow are misread.
 */
#include "engine/scene/MaterialBase.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CMaterialBase, CObject)

void CMaterialBase::RegisterFactory()
{
    // The null creator means that no object of this class itself is made by name.
    ClassFactoryRegister(ms_kType.GetName(), nullptr);
}

CMaterialBase::CMaterialBase(const CMaterialBase& rkSource)
    : CObject(rkSource), m_bTwoSided(rkSource.m_bTwoSided)
{
}

void CMaterialBase::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CObject::Load(rkStream, pkLink);
    m_bTwoSided = rkStream.ReadBool();
}

void CMaterialBase::Save(CStream& rkStream)
{
    CObject::Save(rkStream);
    rkStream.WriteBool(m_bTwoSided);
}

void CMaterialBase::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CObject::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CMaterialBase");
    HtmlPageWriter::ValueRow(rkPage, "m_bTwoSided", FormatBool(m_bTwoSided));
    HtmlPageWriter::EndTable(rkPage);
}

int CMaterialBase::GetMemoryUsed() const
{
    return CObject::GetMemoryUsed() + 4;
}

int CMaterialBase::GetDiskUsed() const
{
    // WriteBool's flag counts as one byte here.
    return CObject::GetDiskUsed() + 1;
}

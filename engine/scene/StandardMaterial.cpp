/*
 * Describes a surface by four colours, ten numbers and a fixed row of texture slots, any of which
 * may be empty. Load reads the values and queues one link id for each texture in the record,
 * remembering their number in m_iTextureCount; Link must follow, takes that many ids and resets
 * the count to TT_MaxTexture. Load and Save have to keep the same field order, since the record
 * has no field names. A clone has empty slots, whereas a deep copy gets copies of the textures,
 * and searches and relinking pass on to the filled slots.
 */
#include "engine/scene/StandardMaterial.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Stream.h"
#include "engine/scene/SceneMembers.h"

KD_IMPLEMENT_RTTI(CStandardMaterial, CMaterial)

const char* const CStandardMaterial::ms_apcTextureName[TT_MaxTexture] = {
    "TT_Ambient",    "TT_Diffuse",           "TT_Specular",
    "TT_Shininess",  "TT_ShininessStrength", "TT_SelfIllumination",
    "TT_Opacity",    "TT_FilterColor",       "TT_Bump",
    "TT_Reflection", "TT_Refraction",        "TT_Displacement"};

void CStandardMaterial::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CStandardMaterial>);
}

// A new material has a red diffuse colour and opacity 1. The texture count is that of the slots,
// not of the textures held, so it starts at TT_MaxTexture although all slots are empty.
CStandardMaterial::CStandardMaterial()
    : m_kAmbient(0.2f, 0.2f, 0.2f), m_kDiffuse(0.8f, 0.0f, 0.0f), m_kSpecular(0.5f, 0.5f, 0.5f),
      m_kFilter(0.0f, 0.0f, 0.0f), m_fShininess(0.5f), m_fShineStrength(1.0f), m_fSelfIllum(0.0f),
      m_fOpacity(1.0f), m_fOpfall(0.0f), m_fWireSize(0.0f), m_fIORefract(0.0f), m_fDimIntens(0.0f),
      m_fDimMult(0.0f), m_fSoftThresh(0.0f), m_iTextureCount(TT_MaxTexture)
{
}

// Textures are shared by reference: a clone starts with empty slots.
CStandardMaterial::CStandardMaterial(const CStandardMaterial& rkSource)
    : CMaterial(rkSource), m_kAmbient(rkSource.m_kAmbient), m_kDiffuse(rkSource.m_kDiffuse),
      m_kSpecular(rkSource.m_kSpecular), m_kFilter(rkSource.m_kFilter),
      m_fShininess(rkSource.m_fShininess), m_fShineStrength(rkSource.m_fShineStrength),
      m_fSelfIllum(rkSource.m_fSelfIllum), m_fOpacity(rkSource.m_fOpacity),
      m_fOpfall(rkSource.m_fOpfall), m_fWireSize(rkSource.m_fWireSize),
      m_fIORefract(rkSource.m_fIORefract), m_fDimIntens(rkSource.m_fDimIntens),
      m_fDimMult(rkSource.m_fDimMult), m_fSoftThresh(rkSource.m_fSoftThresh),
      m_iTextureCount(TT_MaxTexture)
{
}

CStandardMaterial::~CStandardMaterial() = default;

CObject* CStandardMaterial::Clone() const
{
    return new CStandardMaterial(*this);
}

CObject* CStandardMaterial::DeepCopy(CCopyMap& rkMap) const
{
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CMaterialBase::DeepCopy(rkMap);
    CStandardMaterial* pkMaterial = KdDynamicCast<CStandardMaterial>(pkCopy);
    // A copy of another class has no slots to fill and is returned as it is.
    if (!pkMaterial)
        return pkCopy;
    for (int i = 0; i < TT_MaxTexture; ++i)
    {
        // The copy constructor leaves the slots empty, so each texture is brought over here and
        // keeps its slot index.
        if (m_aspkTexture[i])
            DeepCopyInto(pkMaterial->m_aspkTexture[i], m_aspkTexture[i], rkMap);
    }
    return pkCopy;
}

void CStandardMaterial::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Load(rkStream, pkLink);
    // The order of this table is the order in the record, and Save lists the same four colours in
    // the same order.
    Vector3* apkColor[4] = {&m_kAmbient, &m_kDiffuse, &m_kSpecular, &m_kFilter};
    for (Vector3* pkColor : apkColor)
    {
        pkColor->x = rkStream.ReadFloat();
        pkColor->y = rkStream.ReadFloat();
        pkColor->z = rkStream.ReadFloat();
    }
    // Ten floats in record order; moving an entry without the same move in Save would put values
    // into the wrong fields.
    float* apfParam[10] = {&m_fShininess, &m_fShineStrength, &m_fSelfIllum, &m_fOpacity,
                           &m_fOpfall,    &m_fWireSize,      &m_fIORefract, &m_fDimIntens,
                           &m_fDimMult,   &m_fSoftThresh};
    for (float* pfParam : apfParam)
        *pfParam = rkStream.ReadFloat();
    int iCount = rkStream.ReadInt();
    // Each texture id takes 4 bytes. On a bad count the method leaves before m_iTextureCount
    // changes and before an id is queued.
    if (!rkStream.CheckCount(iCount, 4))
        return;
    m_iTextureCount = iCount;
    // Every id is queued, also those beyond the last slot, so that Link can take the same number.
    for (int i = 0; i < iCount; ++i)
        pkLink->AddLinkId(rkStream.ReadInt());
}

void CStandardMaterial::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CMaterialBase::Link(rkStream, pkLink);
    // Runs over the record's count, not the slot count. If the record has two ids more than there
    // are slots, both are still taken, so whatever reads pkLink next starts at its own id; if it
    // has fewer, the remaining slots keep what they hold.
    for (int i = 0; i < m_iTextureCount; ++i)
    {
        if (i < TT_MaxTexture)
            m_aspkTexture[i] = rkStream.LinkOwnedAs<CTexture>(pkLink);
        else
            pkLink->GetNextLinkId(); // ids beyond the last slot are dropped
    }
    // Save always writes TT_MaxTexture ids, so from here on the count again fits the size that
    // GetDiskUsed reports.
    m_iTextureCount = TT_MaxTexture;
}

bool CStandardMaterial::Register(CStream& rkStream)
{
    // When the base says no, the textures are not visited either, unlike in CSprite, which
    // registers its image in any case.
    if (!CMaterialBase::Register(rkStream))
        return false;
    for (const auto& rspkTexture : m_aspkTexture)
    {
        // The textures' answers are ignored: the result speaks for the material alone.
        if (rspkTexture)
            rspkTexture->Register(rkStream);
    }
    return true;
}

void CStandardMaterial::Save(CStream& rkStream)
{
    CMaterialBase::Save(rkStream);
    for (const Vector3* pkColor : {&m_kAmbient, &m_kDiffuse, &m_kSpecular, &m_kFilter})
    {
        rkStream.WriteFloat(pkColor->x);
        rkStream.WriteFloat(pkColor->y);
        rkStream.WriteFloat(pkColor->z);
    }
    for (float fParam : {m_fShininess, m_fShineStrength, m_fSelfIllum, m_fOpacity, m_fOpfall,
                         m_fWireSize, m_fIORefract, m_fDimIntens, m_fDimMult, m_fSoftThresh})
        rkStream.WriteFloat(fParam);
    // The full slot count is written even if slots are empty. Each slot then writes one id, so the
    // position of an id is its slot index.
    rkStream.WriteInt(TT_MaxTexture);
    for (const auto& rspkTexture : m_aspkTexture)
        rkStream.WriteLinkId(rspkTexture);
}

void CStandardMaterial::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CMaterialBase::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CStandardMaterial");
    HtmlPageWriter::ValueRow(rkPage, "m_kAmbient", FormatVector3(m_kAmbient));
    HtmlPageWriter::ValueRow(rkPage, "m_kDiffuse", FormatVector3(m_kDiffuse));
    HtmlPageWriter::ValueRow(rkPage, "m_kSpecular", FormatVector3(m_kSpecular));
    HtmlPageWriter::ValueRow(rkPage, "m_kFilter", FormatVector3(m_kFilter));
    HtmlPageWriter::ValueRow(rkPage, "m_fShininess", FormatFloat(m_fShininess));
    HtmlPageWriter::ValueRow(rkPage, "m_fShineStrength", FormatFloat(m_fShineStrength));
    HtmlPageWriter::ValueRow(rkPage, "m_fSelfIllum", FormatFloat(m_fSelfIllum));
    HtmlPageWriter::ValueRow(rkPage, "m_fOpacity", FormatFloat(m_fOpacity));
    HtmlPageWriter::ValueRow(rkPage, "m_fOpfall", FormatFloat(m_fOpfall));
    HtmlPageWriter::ValueRow(rkPage, "m_fWireSize", FormatFloat(m_fWireSize));
    HtmlPageWriter::ValueRow(rkPage, "m_fIORefract", FormatFloat(m_fIORefract));
    HtmlPageWriter::ValueRow(rkPage, "m_fDimIntens", FormatFloat(m_fDimIntens));
    HtmlPageWriter::ValueRow(rkPage, "m_fDimMult", FormatFloat(m_fDimMult));
    HtmlPageWriter::ValueRow(rkPage, "m_fSoftThresh", FormatFloat(m_fSoftThresh));
    HtmlPageWriter::EndTable(rkPage);

    rkPage.AddLine(HtmlTable(false, 3) + "m_aspkTexture");
    // Empty slots get a row too. The label comes from the name array at the same index, so its
    // order has to follow that of the slots.
    for (int i = 0; i < TT_MaxTexture; ++i)
        AddObjectRow(rkPage, pcFolder, ms_apcTextureName[i], m_aspkTexture[i]);
    rkPage.AddLine(HtmlTable(true, 0));
}

int CStandardMaterial::GetMemoryUsed() const
{
    // Counts 4 bytes for each slot but not the textures' own memory, whereas CSprite does add that
    // of its image.
    return CMaterialBase::GetMemoryUsed() + 140 + 4 * m_iTextureCount;
}

int CStandardMaterial::GetDiskUsed() const
{
    // 92 is 48 for four colours of three floats, 40 for the ten numbers and 4 for the count; each
    // texture id adds 4. Between Load and Link the result follows the record's own count.
    return CMaterialBase::GetDiskUsed() + 92 + 4 * m_iTextureCount;
}

CObject* CStandardMaterial::FindObject(const char* pcName, const CTypeRecord* pkType,
                                       bool bAllowDerived)
{
    CObject* pkFound = CObject::FindObject(pcName, pkType, bAllowDerived);
    // The loop ends at the first match: the material itself goes before its textures, and a lower
    // slot before a higher one.
    for (int i = 0; !pkFound && i < TT_MaxTexture; ++i)
    {
        if (m_aspkTexture[i])
            pkFound = m_aspkTexture[i]->FindObject(pcName, pkType, bAllowDerived);
    }
    return pkFound;
}

void CStandardMaterial::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                       const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    // No check for repeats is made here, so a texture held in two slots is searched twice.
    for (const auto& rspkTexture : m_aspkTexture)
    {
        if (rspkTexture)
            rspkTexture->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    }
}

bool CStandardMaterial::RelinkByName(CObject* pkRoot)
{
    // Textures are relinked first and their results dropped; the caller learns only how the
    // material itself fared.
    for (const auto& rspkTexture : m_aspkTexture)
    {
        if (rspkTexture)
            rspkTexture->RelinkByName(pkRoot);
    }
    return CObject::RelinkByName(pkRoot);
}

bool CStandardMaterial::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (const auto& rspkTexture : m_aspkTexture)
    {
        if (rspkTexture)
            rspkTexture->RelinkByCopyMap(rkMap);
    }
    return CObject::RelinkByCopyMap(rkMap);
}

/*
 * Keeps the per-slot arrays of a particle set at one common length and lets its control write the
 * world vertices directly. SetParticleQuantity sizes the arrays and the vertices together; the
 * copy constructor and Load go through it, so they too end with free slots. Beyond what CGeometry
 * streams, a record holds only the two counts, not the sizes, lives, values or colours.
 */
#include "engine/scene/Particles.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/Stream.h"

KD_IMPLEMENT_RTTI(CParticles, CGeometry)

void CParticles::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CParticles>);
}

CParticles::CParticles() : m_iQuantity(0), m_iActiveCount(0), m_iExtra(0) {}

CParticles::CParticles(const CParticles& rkSource)
    : CGeometry(rkSource), m_iQuantity(0), m_iActiveCount(0), m_iExtra(rkSource.m_iExtra)
{
    // The slots are made anew at the source's quantity: its sizes, lives, values and colours are
    // not taken over. A source with 0 slots makes the call return at once and leaves the zeros set
    // above.
    SetParticleQuantity(rkSource.m_iQuantity);
}

CParticles::~CParticles() = default;

CObject* CParticles::Clone() const
{
    return new CParticles(*this);
}

bool CParticles::SetParticleQuantity(int n)
{
    if (n <= 0)
        return false;
    m_iActiveCount = 0;
    // The first resize that fails skips the rest, so the arrays may differ in length at that
    // point; clearing them all restores the common length.
    if (!m_akSize.Resize(n) || !m_afLife.Resize(n) || !m_afParticleValue.Resize(n) ||
        !m_kColors.Resize(n) || !SetVertexQuantity(n))
    {
        m_iQuantity = 0;
        m_akSize.Clear();
        m_afLife.Clear();
        m_afParticleValue.Clear();
        m_kColors.Clear();
        return false;
    }
    m_iQuantity = n;
    ClearLives();
    return true;
}

void CParticles::ClearLives()
{
    for (int i = 0; i < m_afLife.GetQuantity(); ++i)
        m_afLife[i] = 0.0f;
}

bool CParticles::Update(float fTime)
{
    // The world vertices are what the particle control left there: neither
    // copied from the model vertices nor transformed.
    m_bNormalsDone = false;
    // Both flags are down only while the base update runs. Raised again afterwards, they keep code
    // that tests m_bTransformed, such as CSkinBoneControl::Update, from calling TransformToWorld
    // on the particle positions.
    m_bTransformed = false;
    CSpatial::Update(fTime);
    m_bNormalsDone = true;
    m_bTransformed = true;
    return true;
}

void CParticles::Draw(CRenderer* pkRenderer) {}

void CParticles::UpdateNormals() {}

void CParticles::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CGeometry::Load(rkStream, pkLink);
    // The count is checked before anything is sized by it: a stream of 1200 bytes admits at most
    // 100 slots.
    int iQuantity = rkStream.ReadInt();
    m_iExtra = rkStream.ReadInt();
    // Each slot of saved particles is a 12-byte vertex of this stream; a
    // quantity the stream cannot hold is a bad record.
    if (!rkStream.IsOk() || iQuantity < 0 || (size_t)iQuantity > rkStream.GetSize() / 12)
    {
        rkStream.SetError();
        return;
    }
    m_iQuantity = iQuantity;
    // 0 must not reach SetParticleQuantity, which returns false for it and would turn an empty set
    // into a stream error.
    if (iQuantity > 0 && !SetParticleQuantity(iQuantity))
        rkStream.SetError();
}

void CParticles::Save(CStream& rkStream)
{
    CGeometry::Save(rkStream);
    rkStream.WriteInt(m_iQuantity);
    rkStream.WriteInt(m_iExtra);
}

int CParticles::GetMemoryUsed() const
{
    return CGeometry::GetMemoryUsed() + (int)(sizeof(CParticles) - sizeof(CGeometry)) +
           m_akSize.GetBytes() + m_afLife.GetBytes() + m_afParticleValue.GetBytes() +
           m_kColors.GetBytes();
}

int CParticles::GetDiskUsed() const
{
    // The two ints written by Save; a new field there has to be added here and in Load.
    return CGeometry::GetDiskUsed() + 8;
}

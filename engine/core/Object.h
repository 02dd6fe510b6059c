#pragma once
// Root of every engine class: type record, name, object id, reference count
// and the three attachment chains (controls, modifiers, custom data).

#include "engine/core/SmartPointer.h"

#include <map>
#include <string>
#include <vector>

class CObject;
class CControl;
class CModifier;
class CCustomData;
class CStream;
class CStreamLink;
class CHtmlPage;
class CRenderer;

// One static record per engine class. Records are constant-initialised, so
// they are usable from any other static initialiser.
class CTypeRecord
{
public:
    constexpr CTypeRecord(const char* pcName, const CTypeRecord* pkBase)
        : m_pcName(pcName), m_pkBase(pkBase)
    {
    }
    const char* GetName() const { return m_pcName; }
    const CTypeRecord* GetBase() const { return m_pkBase; }

private:
    const char* m_pcName;
    const CTypeRecord* m_pkBase;
};

// First in the body of a class derived from CObject: its type record and
// GetType. Members declared right after it are private.
#define KD_DECLARE_RTTI                                                                            \
public:                                                                                            \
    static const CTypeRecord ms_kType;                                                             \
    const CTypeRecord* GetType() const override;                                                   \
                                                                                                   \
private:

// In the class's source file, in the class's namespace (KD for CImage):
// KD_IMPLEMENT_RTTI(CImage, CObject). The record's name is the class name.
#define KD_IMPLEMENT_RTTI(classname, basename)                                                     \
    const CTypeRecord classname::ms_kType(#classname, &basename::ms_kType);                        \
    const CTypeRecord* classname::GetType() const                                                  \
    {                                                                                              \
        return &classname::ms_kType;                                                               \
    }

// Object id -> copy made for it during one deep copy. Owns nothing.
class CCopyMap
{
public:
    void Set(int iObjectId, CObject* pkCopy) { m_kMap[iObjectId] = pkCopy; }
    CObject* Find(int iObjectId) const
    {
        auto it = m_kMap.find(iObjectId);
        return it == m_kMap.end() ? nullptr : it->second;
    }
    size_t GetCount() const { return m_kMap.size(); }
    const std::map<int, CObject*>& GetMap() const { return m_kMap; }

private:
    std::map<int, CObject*> m_kMap;
};

class CObject
{
public:
    static const CTypeRecord ms_kType;

    // Number of object ids; an id is an index into a table of that many bytes.
    static constexpr int ID_TABLE_SIZE = 8388608;
    // Id of an object made while every id was in use. Such an object is not
    // valid: creators, deep copies and attaching refuse it.
    static constexpr int INVALID_ID = -1;

    CObject();
    CObject(const CObject& rkSource);
    CObject& operator=(const CObject&) = delete;

    // The eighteen operations, in slot order.
    virtual const CTypeRecord* GetType() const;
    virtual CObject* Clone() const;
    virtual CObject* DeepCopy(CCopyMap& rkMap) const;
    virtual void Load(CStream& rkStream, CStreamLink* pkLink);
    virtual void Link(CStream& rkStream, CStreamLink* pkLink);
    virtual bool Register(CStream& rkStream);
    virtual void Save(CStream& rkStream);
    virtual void WriteTreeHTML(const char* pcFolder);
    virtual void WriteHTML(const char* pcFolder, CHtmlPage& rkPage);
    virtual int GetMemoryUsed() const;
    virtual int GetDiskUsed() const;
    virtual ~CObject();
    virtual bool Update(float fTime);
    virtual bool UpdateForRenderer(CRenderer* pkRenderer, float fTime);
    virtual CObject* FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived);
    virtual void FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                                const CTypeRecord* pkType, bool bAllowDerived);
    virtual bool RelinkByName(CObject* pkRoot);
    virtual bool RelinkByCopyMap(CCopyMap& rkMap);

    static void RegisterFactory();

    bool IsDerived(const CTypeRecord* pkType) const;
    CObject* DynamicCast(const CTypeRecord* pkType);
    const CObject* DynamicCast(const CTypeRecord* pkType) const;

    bool AttachControl(CControl* pkControl);
    bool AttachModifier(CModifier* pkModifier);
    bool AttachCustomData(CCustomData* pkData);
    CControl* GetFirstControl() const { return m_spkControl; }
    CModifier* GetFirstModifier() const { return m_spkModifier; }
    CCustomData* GetFirstCustomData() const { return m_spkCustomData; }

    const char* GetName() const { return m_pcName; }
    void SetName(const char* pcName) { CopyString(m_pcName, pcName); }
    // Frees the old text and keeps a copy of the new one; none clears it.
    static void CopyString(char*& rpcMember, const char* pcText);

    // "SelkHTML<id>.htm", with ".\" in front when asked.
    std::string GetHtmlFileName(bool bWithFolderPrefix) const;

    int GetObjectId() const { return m_iObjectId; }
    bool IsValid() const { return m_iObjectId != INVALID_ID; }
    int GetUpdateCount() const { return m_iUpdateCount; }
    void IncrementUpdateCount() { ++m_iUpdateCount; }
    bool IsPending() const { return m_ucPending != 0; }
    void SetPending(bool bPending) { m_ucPending = bPending ? 1 : 0; }

    int GetRefCount() const { return m_iReferences; }
    void IncRefCount() { ++m_iReferences; }
    void Release();

    // Id table state, for tests and diagnostics.
    static int GetIdCursor();
    static bool IsIdInUse(int iId);
    static void SetIdCursorForTest(int iCursor);
    // Marks every free id in use (true) or undoes exactly that (false), so a
    // test can see what happens when the table is full without making 8M objects.
    static void MarkIdTableFullForTest(bool bFull);

protected:
    // Matching rule shared by FindObject and FindAllObjects.
    bool Matches(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived) const;

    char* m_pcName;
    SmartPointer<CControl> m_spkControl;
    SmartPointer<CModifier> m_spkModifier;
    SmartPointer<CCustomData> m_spkCustomData;
    int m_iObjectId;
    int m_iUpdateCount;
    unsigned char m_ucPending;
    int m_iReferences;

private:
    static int AllocateId();
};

// Typed form of CObject::DynamicCast for classes declared with KD_DECLARE_RTTI.
template <class T> T* KdDynamicCast(CObject* pkObject)
{
    return pkObject && pkObject->IsDerived(&T::ms_kType) ? static_cast<T*>(pkObject) : nullptr;
}
template <class T> const T* KdDynamicCast(const CObject* pkObject)
{
    return pkObject && pkObject->IsDerived(&T::ms_kType) ? static_cast<const T*>(pkObject)
                                                         : nullptr;
}

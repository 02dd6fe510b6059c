#pragma once
// The engine's binary object stream: a byte buffer with a position, the link
// map that turns saved link ids back into objects, and a container format of
// our own (header + records) for whole object structures.
//
// Every read is checked against the buffer. A read past the end, a bad
// length or a malformed record sets a sticky error flag (IsOk() turns false);
// failed reads return zero / no text and later reads do nothing. Writes go
// into a buffer sized up front (ResetForWrite); writing past its end is an
// error too, which is how a wrong GetDiskUsed is caught.

#include "engine/core/Object.h"
#include "engine/core/SmartPointer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CStreamVersion
{
public:
    constexpr CStreamVersion(int iMajor = 2, int iMinor = 0) : m_iMajor(iMajor), m_iMinor(iMinor) {}
    // In 64 bits: a version read from a stream may be any pair of int32s.
    constexpr int64_t GetValue() const { return (int64_t)m_iMajor * 100 + m_iMinor; }
    constexpr bool IsAtLeast(const CStreamVersion& rkOther) const
    {
        return GetValue() >= rkOther.GetValue();
    }

    int m_iMajor;
    int m_iMinor;
};

// The record made for each object read from a stream: the link ids its Load
// read, in reading order, and a cursor for the Link pass. The stream owns it.
class CStreamLink
{
public:
    explicit CStreamLink(CObject* pkObject) : m_iCursor(0), m_pkObject(pkObject), m_bShared(false)
    {
    }

    void AddLinkId(int iId) { m_kLinkIds.push_back(iId); }
    // The next id to resolve; 0 (no object) once the list is used up.
    int GetNextLinkId()
    {
        if (m_iCursor < 0 || (size_t)m_iCursor >= m_kLinkIds.size())
            return 0;
        return m_kLinkIds[(size_t)m_iCursor++];
    }

    int m_iCursor;
    CObject* m_pkObject;
    std::vector<int> m_kLinkIds;
    // The record found an object loaded already (a picture of the same
    // file): its links are not put onto that object, which may belong to a
    // scene loaded earlier.
    bool m_bShared;
};

class CStream
{
public:
    // The version this engine stamps on what it writes.
    static constexpr CStreamVersion CURRENT_VERSION{2, 0};
    // The first version whose CObject records carry the modifier and
    // custom-data links.
    static constexpr CStreamVersion VERSION_1_1{1, 1};
    // Container header: magic "KDOS", version major, minor, record count.
    static constexpr size_t HEADER_SIZE = 16;

    CStream();
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // --- state
    const CStreamVersion& GetVersion() const { return m_kVersion; }
    void SetVersion(const CStreamVersion& rkVersion) { m_kVersion = rkVersion; }
    bool IsVersionAtLeast(const CStreamVersion& rkVersion) const
    {
        return m_kVersion.IsAtLeast(rkVersion);
    }
    bool IsOk() const { return m_bOk; }
    void SetError() { m_bOk = false; }
    // Folder of the file the stream was read from, ending with '/' (empty for
    // a buffer or a bare file name); names inside the stream resolve against it.
    const char* GetFolder() const { return m_kFolder.c_str(); }
    void SetFolder(const char* pcFolder) { m_kFolder = pcFolder ? pcFolder : ""; }
    size_t GetPosition() const { return m_uiPosition; }
    size_t GetSize() const { return m_kBuffer.size(); }
    size_t GetRemaining() const { return m_kBuffer.size() - m_uiPosition; }
    const std::vector<uint8_t>& GetBuffer() const { return m_kBuffer; }

    // Forgets links, objects and errors; the buffer becomes a copy of the
    // given bytes (read) or uCapacity zero bytes (write), position 0.
    void ResetForRead(const void* pvData, size_t uiSize);
    void ResetForWrite(size_t uiCapacity);

    // --- fields (little-endian, no padding)
    int32_t ReadInt();
    void WriteInt(int32_t iValue);
    int16_t ReadShort();
    void WriteShort(int16_t sValue);
    uint8_t ReadByte();
    void WriteByte(uint8_t ucValue);
    bool ReadBool();
    void WriteBool(bool bValue);
    float ReadFloat();
    void WriteFloat(float fValue);
    bool ReadFloats(float* pfValues, size_t uiCount);
    void WriteFloats(const float* pfValues, size_t uiCount);
    bool ReadBytes(void* pvData, size_t uiSize);
    // Moves past bytes that are not wanted; false (error) past the end.
    bool Skip(size_t uiSize);
    void WriteBytes(const void* pvData, size_t uiSize);
    // int32 length then the bytes. A length below 1, or bytes that begin
    // with a zero byte, read as no text. The member must be empty (or freed
    // by the caller) first.
    bool ReadString(char*& rpcMember);
    void WriteString(const char* pcText);
    static int GetStringDiskUsed(const char* pcText);
    // Whether uiCount elements of uiElementSize bytes can still be read; sets
    // the error flag when not. Call it before allocating for a read count.
    bool CheckCount(int iCount, size_t uiElementSize);

    // --- links
    // An object's link id in a stream: its object id + 1, so 0 stays "none".
    static int GetLinkId(const CObject* pkObject);
    void WriteLinkId(const CObject* pkObject) { WriteInt(GetLinkId(pkObject)); }
    // A count, then that many link ids. Reading adds the ids to the link
    // record and one empty slot per id to the list, for the Link pass to fill.
    bool ReadLinkIdList(CStreamLink* pkLink, std::vector<CObject*>& rkList);
    void WriteLinkIdList(const std::vector<CObject*>& rkList);
    // A new link record for an object being loaded; the stream owns it.
    CStreamLink* CreateLink(CObject* pkObject);
    // True when the id was not in the link map yet; an existing entry stays.
    bool InsertLink(uint32_t uiId, CStreamLink* pkLink);
    CObject* FindLinkedObject(uint32_t uiId) const;
    // Link pass helpers: take the next id of the record and find its object.
    // LinkPlain is for back links that hold no reference. LinkOwned is for
    // every SmartPointer reference: it refuses (error flag, none) a link that
    // would close a cycle of owning references, which could never be freed
    // and would make chain walks endless. Its check has a work limit per load
    // (far above what an engine-written stream needs); past it the load fails.
    // The typed forms refuse (error flag, none) a link that names an object
    // of another kind, before anything is recorded of it.
    CObject* LinkPlain(CStreamLink* pkLink) { return LinkPlainOf(pkLink, nullptr); }
    CObject* LinkOwned(CStreamLink* pkLink) { return LinkOwnedOf(pkLink, nullptr); }
    template <class T> T* LinkPlainAs(CStreamLink* pkLink)
    {
        return static_cast<T*>(LinkPlainOf(pkLink, &T::ms_kType));
    }
    template <class T> T* LinkOwnedAs(CStreamLink* pkLink)
    {
        return static_cast<T*>(LinkOwnedOf(pkLink, &T::ms_kType));
    }
    const std::vector<std::unique_ptr<CStreamLink>>& GetLinks() const { return m_kLinks; }

    // --- saving
    // Registers an object for saving: false when it was registered already.
    bool RegisterObject(CObject* pkObject);
    const std::vector<CObject*>& GetObjectList() const { return m_kObjects; }

    // --- container
    // Register pass from the root, then every listed object saved into a
    // buffer sized from the sum of GetDiskUsed. False (buffer empty) on error.
    bool SaveToBuffer(CObject* pkRoot, std::vector<uint8_t>& rkOut);
    bool SaveToFile(CObject* pkRoot, const char* pcPath);
    // Reads every record (creators from the class factory), then the Link
    // pass. Returns the first record's object, or none when anything in the
    // input is wrong (bad framing or record, unknown or abstract type, a link
    // naming an object of the wrong kind, an owning cycle, owning links nested deeper than 4096
    // objects, a back link to an object the root does not keep); then every object made so far is
    // destroyed. Objects
    // the root does not keep are freed, and the link records are dropped.
    // LoadFromFile sets the folder to the file's folder first.
    SmartPointer<CObject> LoadFromBuffer(const void* pvData, size_t uiSize);
    SmartPointer<CObject> LoadFromFile(const char* pcPath);

private:
    // The next linked object of the record, when it is of the given kind
    // (any kind for none); another kind is an error.
    CObject* NextLinkedOfKind(CStreamLink* pkLink, const CTypeRecord* pkType);
    CObject* LinkPlainOf(CStreamLink* pkLink, const CTypeRecord* pkType);
    CObject* LinkOwnedOf(CStreamLink* pkLink, const CTypeRecord* pkType);
    bool CanRead(size_t uiSize);
    bool CanWrite(size_t uiSize);
    // Whether pkTarget is reached from pkFrom along owning links (also true
    // once the cycle check has used up its work for this load).
    bool Reaches(CObject* pkFrom, CObject* pkTarget);
    void ClearLinks();
    int OwningDepth() const;
    bool LoadRecords(std::vector<SmartPointer<CObject>>& rkHeld);

    CStreamVersion m_kVersion;
    std::map<uint32_t, CStreamLink*> m_kLinkMap;
    std::vector<std::unique_ptr<CStreamLink>> m_kLinks;
    std::vector<CObject*> m_kObjects;
    std::string m_kFolder;
    size_t m_uiPosition;
    std::vector<uint8_t> m_kBuffer;
    bool m_bOk;
    // References made by the Link pass: owning ones (for the cycle check and
    // to know what the root keeps) and plain back links.
    std::unordered_map<CObject*, std::vector<CObject*>> m_kOwnedEdges;
    std::vector<std::pair<CObject*, CObject*>> m_kPlainEdges;
    size_t m_uiCycleWork;
};

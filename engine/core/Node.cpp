/*
 * Keeps a scene node's children in an array of slots and carries updating, drawing, searching,
 * copying, streaming and HTML output down through them. A slot holds a counted reference, while
 * the child's m_pkParent points back up; AttachChild, SetChild and DetachChild change both sides
 * together. The first two refuse a child that is this node or lies above it, since a recursive
 * pass would never end on a cycle. Slots may be empty, so a walk has to test for null. Loading
 * takes two steps: Load sizes the array, then Link fills it through SetChild.
 */
#include "engine/core/Node.h"

#include "engine/core/ClassFactory.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Stream.h"

#include <deque>
#include <exception>

KD_IMPLEMENT_RTTI(CNode, CSpatial)

namespace
{
// Frees a copy that no parent took. A count above 0 means something else still holds the object,
// so it is left alone.
void DiscardUnheld(CObject* pkObject)
{
    if (pkObject && pkObject->GetRefCount() == 0)
        delete pkObject;
}
} // namespace

void CNode::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CNode>);
}

// The step is at least 1 because SetChild grows the array to index + step: with step 0, index 5
// would give 5 slots, the last being 4, and slot 5 would not exist.
CNode::CNode(int iGrowStep)
    : m_bFlag0(true), m_bFlag1(true), m_iGrowStep(iGrowStep < 1 ? 1 : iGrowStep)
{
}

// Copies the settings but not the children: a child has one m_pkParent and cannot hang under both
// nodes. DeepCopy and the CloneNodeTree methods fill the copy afterwards.
CNode::CNode(const CNode& rkSource)
    : CSpatial(rkSource), m_bFlag0(rkSource.m_bFlag0), m_bFlag1(rkSource.m_bFlag1),
      m_iGrowStep(rkSource.m_iGrowStep)
{
}

CNode::~CNode()
{
    // Detaching also clears m_pkParent, so a child still held elsewhere does not point to a
    // destroyed node.
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            DetachChild(m_kChild[i]);
    }
    m_kChild.clear();
}

CObject* CNode::Clone() const
{
    return new CNode(*this);
}

bool CNode::IsSelfOrAncestor(const CSpatial* pkSpatial) const
{
    for (const CSpatial* pk = this; pk; pk = pk->m_pkParent)
    {
        if (pk == pkSpatial)
            return true;
    }
    return false;
}

bool CNode::AttachChild(CSpatial* pkChild)
{
    if (!pkChild || IsSelfOrAncestor(pkChild))
        return false;
    // Held here while it moves, so that leaving its old parent cannot free it.
    SmartPointer<CSpatial> spkHold(pkChild);
    // The old parent may be this very node; the child then gives up its slot and takes the first
    // empty one, so its index can change.
    if (CNode* pkOld = KdDynamicCast<CNode>(pkChild->m_pkParent))
        pkOld->DetachChild(pkChild);
    pkChild->m_pkParent = this;
    for (auto& rspkSlot : m_kChild)
    {
        if (!rspkSlot)
        {
            rspkSlot = pkChild;
            return true;
        }
    }
    // With no empty slot the array grows by two, whatever m_iGrowStep says. Three full slots
    // become five: the child goes into slot 3 and slot 4 stays free for the next call.
    m_kChild.resize(m_kChild.size() + 2);
    m_kChild[m_kChild.size() - 2] = pkChild;
    return true;
}

// Empties the child's slot without closing the gap, so the other children keep their indices. The
// result is true for every non-null pointer, even one not held here.
bool CNode::DetachChild(CSpatial* pkChild)
{
    if (!pkChild)
        return false;
    // The slot may own the last reference; holding the child puts off its destruction until the
    // loop is done. A caller that needs the child afterwards must hold it too.
    SmartPointer<CSpatial> spkHold(pkChild);
    for (auto& rspkSlot : m_kChild)
    {
        if (rspkSlot.Get() == pkChild)
        {
            if (pkChild->m_pkParent == this)
                pkChild->m_pkParent = nullptr;
            rspkSlot = nullptr;
        }
    }
    return true;
}

SmartPointer<CSpatial> CNode::GetChild(int iIndex) const
{
    if (iIndex < 0 || iIndex >= (int)m_kChild.size())
        return nullptr;
    return m_kChild[(size_t)iIndex];
}

// Puts the child, or null to empty the slot, at a fixed index and returns the previous occupant.
// Null can mean a refusal, an empty slot or an index beyond the old end, so the result alone does
// not show success.
SmartPointer<CSpatial> CNode::SetChild(int iIndex, CSpatial* pkChild)
{
    if (iIndex < 0 || (pkChild && IsSelfOrAncestor(pkChild)))
        return nullptr;
    SmartPointer<CSpatial> spkHold(pkChild);
    // Already in place: going on would detach the child from this slot and then report no previous
    // occupant.
    if (iIndex < (int)m_kChild.size() && m_kChild[(size_t)iIndex].Get() == pkChild)
        return pkChild;
    bool bBeyond = iIndex >= (int)m_kChild.size();
    if (bBeyond)
    {
        // An array that cannot grow that far refuses the child, nothing changed.
        if ((long long)iIndex + m_iGrowStep > MAX_SLOTS)
            return nullptr;
        try
        {
            // Grows before the child is touched, so a failure leaves it with its old parent. Index
            // 5 with a step of 4 gives 9 slots, 6 to 8 being spare.
            m_kChild.resize((size_t)iIndex + (size_t)m_iGrowStep);
        }
        catch (const std::exception&)
        {
            return nullptr;
        }
    }
    if (pkChild)
    {
        if (CNode* pkOld = KdDynamicCast<CNode>(pkChild->m_pkParent))
            pkOld->DetachChild(pkChild);
        pkChild->m_pkParent = this;
    }
    // This reference keeps the previous occupant alive past the overwrite and passes it to the
    // caller; if nobody keeps the result or holds the object elsewhere, it is freed.
    SmartPointer<CSpatial> spkPrevious = m_kChild[(size_t)iIndex];
    if (spkPrevious && spkPrevious->m_pkParent == this)
        spkPrevious->m_pkParent = nullptr;
    m_kChild[(size_t)iIndex] = pkChild;
    // Beyond the array there was no previous occupant to hand back.
    return bBeyond ? nullptr : spkPrevious;
}

CObject* CNode::DeepCopy(CCopyMap& rkMap) const
{
    // An object already in the map is not copied again, so one reached by two paths yields a
    // single copy.
    if (CObject* pkDone = rkMap.Find(m_iObjectId))
        return pkDone;
    CObject* pkCopy = CSpatial::DeepCopy(rkMap);
    CNode* pkNode = KdDynamicCast<CNode>(pkCopy);
    if (!pkNode)
        return pkCopy;
    // Empty slots are skipped and AttachChild fills the first free one, so indices can differ in
    // the copy: slots A, empty, B become A, B.
    for (const auto& rspkChild : m_kChild)
    {
        if (!rspkChild)
            continue;
        CObject* pkChildCopy = rspkChild->DeepCopy(rkMap);
        if (!pkNode->AttachChild(KdDynamicCast<CSpatial>(pkChildCopy)))
            DiscardUnheld(pkChildCopy);
    }
    return pkCopy;
}

// Clones only children that are nodes themselves; other children are left out, so the result is
// the bare node hierarchy.
void CNode::CloneChildNodesInto(CNode* pkCopy) const
{
    for (const auto& rspkChild : m_kChild)
    {
        CNode* pkChildNode = KdDynamicCast<CNode>(rspkChild.Get());
        if (!pkChildNode)
            continue;
        CNode* pkChildCopy = pkChildNode->CloneNodeTree();
        if (!pkCopy->AttachChild(pkChildCopy))
            DiscardUnheld(pkChildCopy);
    }
}

CNode* CNode::CloneNodeTree()
{
    CNode* pkCopy = KdDynamicCast<CNode>(Clone());
    if (pkCopy)
        CloneChildNodesInto(pkCopy);
    return pkCopy;
}

CNode* CNode::CloneNodeTree(CCopyMap& rkMap)
{
    if (CNode* pkDone = KdDynamicCast<CNode>(rkMap.Find(m_iObjectId)))
        return pkDone;
    CNode* pkCopy = KdDynamicCast<CNode>(Clone());
    if (!pkCopy)
        return nullptr;
    rkMap.Set(m_iObjectId, pkCopy);
    // The engine records only the node it was asked for: the children are
    // cloned without the map, so a second call for one of them clones again.
    CloneChildNodesInto(pkCopy);
    return pkCopy;
}

void CNode::Load(CStream& rkStream, CStreamLink* pkLink)
{
    CSpatial::Load(rkStream, pkLink);
    // The reads from here on must keep the order in which Save writes.
    int iGrowStep = rkStream.ReadInt();
    m_iGrowStep = iGrowStep < 1 ? 1 : iGrowStep;
    m_bFlag0 = rkStream.ReadBool();
    m_bFlag1 = rkStream.ReadBool();
    int iCount = rkStream.ReadInt();
    // A count the stream rejects for ids of 4 bytes ends the load before an id is queued or the
    // array is resized.
    if (!rkStream.CheckCount(iCount, 4))
        return;
    for (int i = 0; i < iCount; ++i)
        pkLink->AddLinkId(rkStream.ReadInt());
    // One empty slot per id queued above: Link takes one link for each slot, so the two numbers
    // must agree.
    m_kChild.clear();
    m_kChild.resize((size_t)iCount);
}

void CNode::Link(CStream& rkStream, CStreamLink* pkLink)
{
    CSpatial::Link(rkStream, pkLink);
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        // The call names no index, so it is made for empty slots as well to keep later slots
        // paired with their own ids.
        CSpatial* pkChild = rkStream.LinkOwnedAs<CSpatial>(pkLink);
        if (!rkStream.IsOk())
            return;
        if (!pkChild)
            continue;
        // A child must not already be above this node.
        if (IsSelfOrAncestor(pkChild))
        {
            rkStream.SetError();
            return;
        }
        // SetChild also takes the child out of its former place, so a child linked to two slots of
        // this node ends up in the later one.
        SetChild((int)i, pkChild);
    }
}

bool CNode::Register(CStream& rkStream)
{
    // False from the base ends the walk here, before the children. Their own results are not
    // passed on.
    if (!CSpatial::Register(rkStream))
        return false;
    for (auto& rspkChild : m_kChild)
    {
        if (rspkChild)
            rspkChild->Register(rkStream);
    }
    return true;
}

void CNode::Save(CStream& rkStream)
{
    CSpatial::Save(rkStream);
    rkStream.WriteInt(m_iGrowStep);
    rkStream.WriteBool(m_bFlag0);
    rkStream.WriteBool(m_bFlag1);
    // Counts and writes empty slots too, so each child returns to the same index on loading.
    rkStream.WriteInt((int32_t)m_kChild.size());
    for (auto& rspkChild : m_kChild)
        rkStream.WriteLinkId(rspkChild);
}

int CNode::GetMemoryUsed() const
{
    return CSpatial::GetMemoryUsed() + (int)(sizeof(CNode) - sizeof(CSpatial)) +
           4 * (int)m_kChild.size();
}

int CNode::GetDiskUsed() const
{
    // The 10 bytes are the grow step (4), the two flags (1 each) and the slot count (4); each slot
    // adds a 4-byte id.
    return CSpatial::GetDiskUsed() + 10 + 4 * (int)m_kChild.size();
}

bool CNode::Update(float fTime)
{
    CSpatial::Update(fTime);
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            m_kChild[i]->Update(fTime);
    }
    return true;
}

bool CNode::UpdateForRenderer(CRenderer* pkRenderer, float fTime)
{
    CSpatial::UpdateForRenderer(pkRenderer, fTime);
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            m_kChild[i]->UpdateForRenderer(pkRenderer, fTime);
    }
    return true;
}

// Tests this node first, then the subtrees in slot order, and stops at the first match;
// FindAllObjects walks the same way but collects them all.
CObject* CNode::FindObject(const char* pcName, const CTypeRecord* pkType, bool bAllowDerived)
{
    CObject* pkFound = CSpatial::FindObject(pcName, pkType, bAllowDerived);
    for (size_t i = 0; !pkFound && i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            pkFound = m_kChild[i]->FindObject(pcName, pkType, bAllowDerived);
    }
    return pkFound;
}

void CNode::FindAllObjects(std::vector<CObject*>& rkList, const char* pcName,
                           const CTypeRecord* pkType, bool bAllowDerived)
{
    CSpatial::FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            m_kChild[i]->FindAllObjects(rkList, pcName, pkType, bAllowDerived);
    }
}

// Children are relinked before the node's own part, the reverse of Update.
bool CNode::RelinkByName(CObject* pkRoot)
{
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            m_kChild[i]->RelinkByName(pkRoot);
    }
    CSpatial::RelinkByName(pkRoot);
    return true;
}

bool CNode::RelinkByCopyMap(CCopyMap& rkMap)
{
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            m_kChild[i]->RelinkByCopyMap(rkMap);
    }
    CSpatial::RelinkByCopyMap(rkMap);
    return true;
}

// A node draws nothing of its own; each child decides by its culling test whether it is drawn.
void CNode::Draw(CRenderer* pkRenderer)
{
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            m_kChild[i]->DrawUnlessCulled(pkRenderer);
    }
}

int CNode::UpdateWorldData(float fTime)
{
    // Pre-order walk with an explicit stack: parents ahead of their
    // children, each subtree in slot order.
    std::deque<CSpatial*> kQueue;
    struct SFrame
    {
        CNode* pkNode;
        size_t uiNext;
    };
    std::vector<SFrame> kStack;
    // A node N with children A (holding A1, A2) and B is queued as N, A, A1, A2, B. Every queued
    // object is marked pending until its own update succeeds.
    kQueue.push_back(this);
    SetPending(true);
    kStack.push_back({this, 0});
    while (!kStack.empty())
    {
        SFrame& rkFrame = kStack.back();
        if (rkFrame.uiNext >= rkFrame.pkNode->m_kChild.size())
        {
            kStack.pop_back();
            continue;
        }
        // The index is advanced before the push below, which may move the stack's storage and
        // leave rkFrame dangling; the frame must not be used after it.
        CSpatial* pkChild = rkFrame.pkNode->m_kChild[rkFrame.uiNext++];
        if (!pkChild)
            continue;
        kQueue.push_back(pkChild);
        pkChild->SetPending(true);
        if (CNode* pkChildNode = KdDynamicCast<CNode>(pkChild))
            kStack.push_back({pkChildNode, 0});
    }

    // Counts waits in a row; one successful update sets it back to 0.
    int iRetries = 0;
    while (!kQueue.empty())
    {
        CSpatial* pkFront = kQueue.front();
        if (pkFront->UpdateOwnWorldData(fTime) == UPDATE_WAIT)
        {
            // A waiting object goes to the back, so the others get their turn before it is tried
            // again. Its old entry is removed by the pop below.
            kQueue.push_back(pkFront);
            ++iRetries;
            // Stops objects that wait on each other from looping forever. With three left, the
            // push makes four entries and the limit 2 * 4 + 5 = 13, so the 14th wait in a row
            // gives up; what is still queued keeps its pending mark.
            if (iRetries > 2 * (int)kQueue.size() + 5)
                break;
        }
        else
        {
            pkFront->SetPending(false);
            iRetries = 0;
        }
        kQueue.pop_front();
    }
    return UPDATE_DONE;
}

// Brings each child's bound up to date before reading it. The first child's bound is copied, not
// merged, so the node's old bound does not leak into the new one; a node without children keeps
// the bound it had.
void CNode::UpdateWorldBound()
{
    bool bFirst = true;
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        CSpatial* pkChild = m_kChild[i];
        if (!pkChild)
            continue;
        pkChild->UpdateWorldBound();
        if (bFirst)
            m_kWorldBound = pkChild->m_kWorldBound;
        else
            m_kWorldBound.Merge(pkChild->m_kWorldBound);
        bFirst = false;
    }
}

void CNode::PropagateRenderState(CRenderStateStack* pkStack)
{
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        if (m_kChild[i])
            m_kChild[i]->UpdateRenderState(pkStack);
    }
}

void CNode::WriteHTML(const char* pcFolder, CHtmlPage& rkPage)
{
    CSpatial::WriteHTML(pcFolder, rkPage);
    HtmlPageWriter::BeginTable(rkPage, "CNode");
    rkPage.AddLine(HtmlRow(false));
    rkPage.AddLine(HtmlHeaderCell(false) + "m_kChild" + HtmlHeaderCell(true));
    rkPage.AddLine(HtmlCell(false));
    for (size_t i = 0; i < m_kChild.size(); ++i)
    {
        CSpatial* pkChild = m_kChild[i];
        if (!pkChild)
            continue;
        rkPage.AddLine(HtmlPageWriter::LinkLine(pkChild) + HtmlBreak());
        HtmlPageWriter::WriteLinkedPage(pcFolder, pkChild);
    }
    rkPage.AddLine(HtmlCell(true));
    rkPage.AddLine(HtmlRow(true));
    HtmlPageWriter::EndTable(rkPage);
}

// Writes a frameset, the tree page for its left frame and this node's page for its right one. File
// names are appended straight to the folder, so it must end with a separator. The tree page loads
// TreeView.js by relative name, so that script has to be in the same folder.
void CNode::WriteTreeHTML(const char* pcFolder)
{
    std::string kFolder = pcFolder ? pcFolder : "";
    const char* pcMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">";

    CHtmlPage kIndex;
    kIndex.AddLine("<html>");
    kIndex.AddLine("<head>");
    kIndex.AddLine("<title>KDSelkor TreeView</title>");
    kIndex.AddLine(pcMeta);
    kIndex.AddLine("</head>");
    kIndex.AddLine("<frameset cols=\"300,*\" frameborder=\"YES\" border=\"1\" "
                   "framespacing=\"0\" rows=\"*\">");
    kIndex.AddLine("<frame name=\"leftFrame\" scrolling=\"auto\" src=\"TreeView.htm\">");
    kIndex.AddLine("<frame name=\"mainFrame\" src=\"" + GetHtmlFileName(false) + "\">");
    kIndex.AddLine("</frameset>");
    kIndex.AddLine("<noframes>");
    kIndex.AddLine("<body bgcolor=\"#FFFFFF\">");
    kIndex.AddLine("</body>");
    kIndex.AddLine("</noframes>");
    kIndex.AddLine("</html>");
    kIndex.WriteFile(kFolder + "Index.htm");

    // Nodes breadth first; leaves do not appear in the tree.
    std::vector<CNode*> kNodes{this};
    // The list grows while it is walked, hence the index. The inner loop runs over the node's own
    // array, which the push does not disturb.
    for (size_t i = 0; i < kNodes.size(); ++i)
    {
        for (auto& rspkChild : kNodes[i]->m_kChild)
        {
            if (CNode* pkChildNode = KdDynamicCast<CNode>(rspkChild.Get()))
                kNodes.push_back(pkChildNode);
        }
    }

    auto NameOf = [](const CNode* pkNode)
    { return pkNode->GetName() ? ScriptEscape(pkNode->GetName()) : std::string("NoName"); };
    auto IdOf = [](const CObject* pkObject)
    { return FormatObjectId((unsigned int)pkObject->GetObjectId()); };

    // The leading newline matters: a script ignores the rest of a line that opens an HTML comment,
    // so the first statement needs its own line.
    std::string kScript = "\nNode" + IdOf(this) + " = gFld(\"" + NameOf(this) + "\", \"" +
                          GetHtmlFileName(false) + " target=mainFrame\");\n";
    for (size_t i = 1; i < kNodes.size(); ++i)
    {
        CNode* pkNode = kNodes[i];
        // Refers to the parent's script variable, which exists by now because breadth-first order
        // puts parents ahead of their children.
        kScript += "Node" + IdOf(pkNode) + " = insFld(Node" + IdOf(pkNode->m_pkParent) +
                   ", gFld(\"" + NameOf(pkNode) + "\", \"" + pkNode->GetHtmlFileName(false) +
                   " target=mainFrame\"));\n";
    }
    kScript += "initializeDocument(Node" + IdOf(this) + ")\n";

    CHtmlPage kTree;
    kTree.AddLine("<html>");
    kTree.AddLine("<head>");
    kTree.AddLine(std::string("<title>") + HTML_TREE_TITLE + "</title>");
    kTree.AddLine(pcMeta);
    kTree.AddLine("<script language=\"JavaScript\" src=\"TreeView.js\">");
    kTree.AddLine("</script>");
    kTree.AddLine("</head>");
    kTree.AddLine("<body bgcolor=\"#FFFFFF\">");
    kTree.AddLine("<script language=\"JavaScript\">");
    kTree.AddLine(HtmlComment(false) + kScript + HtmlComment(true));
    kTree.AddLine("</script>");
    kTree.AddLine("</body>");
    kTree.AddLine("</html>");
    kTree.WriteFile(kFolder + "TreeView.htm");

    CHtmlPage kPage;
    WriteHTML(pcFolder, kPage);
    kPage.WriteFile(kFolder + GetHtmlFileName(false));
}

/*
 * Helps classes that hold other objects to drop unused copies, to show held objects on pages and
 * to find the copy that replaces a link.
 */
#include "engine/scene/SceneMembers.h"

void DiscardUnheldCopy(CObject* pkObject)
{
    // A count of 0 means that no smart pointer took the object; one that is held is left to its
    // holders.
    if (pkObject && pkObject->GetRefCount() == 0)
        delete pkObject;
}

void AddObjectLink(CHtmlPage& rkPage, const char* pcFolder, CObject* pkObject)
{
    if (!pkObject)
        return;
    rkPage.AddLine(HtmlPageWriter::LinkLine(pkObject) + HtmlBreak());
    HtmlPageWriter::WriteLinkedPage(pcFolder, pkObject);
}

void AddObjectRow(CHtmlPage& rkPage, const char* pcFolder, const char* pcLabel, CObject* pkObject)
{
    rkPage.AddLine(HtmlRow(false));
    rkPage.AddLine(HtmlHeaderCell(false) + pcLabel + HtmlHeaderCell(true));
    rkPage.AddLine(HtmlCell(false));
    // Without an object this adds nothing, and the row still closes properly with an empty cell.
    AddObjectLink(rkPage, pcFolder, pkObject);
    rkPage.AddLine(HtmlCell(true));
    rkPage.AddLine(HtmlRow(true));
}

CObject* FindRelinkedCopy(const CCopyMap& rkMap, CObject* pkObject)
{
    if (!pkObject)
        return nullptr;
    if (CObject* pkCopy = rkMap.Find(pkObject->GetObjectId()))
        return pkCopy;
    // This scan compares pointers over the whole map, so it runs only after the lookup by id has
    // failed.
    for (const auto& rkEntry : rkMap.GetMap())
    {
        if (rkEntry.second == pkObject)
            return pkObject;
    }
    return nullptr;
}

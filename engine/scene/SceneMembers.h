#pragma once
// Small helpers shared by the scene classes that hold other engine objects:
// deep-copying a held member into a copy, and the page rows that link to a
// held object's own page.

#include "engine/core/HtmlPage.h"
#include "engine/core/Object.h"
#include "engine/core/SmartPointer.h"

// Deletes an object nobody holds (a deep copy that could not be used).
void DiscardUnheldCopy(CObject* pkObject);

// Sets rspkTarget to the deep copy of pkSource (none for none). A copy of
// another class than T is dropped and the target becomes none.
template <class T>
void DeepCopyInto(SmartPointer<T>& rspkTarget, const CObject* pkSource, CCopyMap& rkMap)
{
    if (!pkSource)
    {
        rspkTarget = nullptr;
        return;
    }
    CObject* pkCopy = pkSource->DeepCopy(rkMap);
    rspkTarget = KdDynamicCast<T>(pkCopy);
    if (pkCopy && !rspkTarget)
        DiscardUnheldCopy(pkCopy);
}

// The data cell's line for a held object: a link to its page and a line
// break; the object's own page is written beside the others.
void AddObjectLink(CHtmlPage& rkPage, const char* pcFolder, CObject* pkObject);

// A member row whose data cell holds the link line of one object.
void AddObjectRow(CHtmlPage& rkPage, const char* pcFolder, const char* pcLabel, CObject* pkObject);

// The copy a relink by copy map puts in place of a plain back link: the copy
// recorded under the object's id, or the object itself when it already is
// one of the map's copies (data shared by two controls is relinked twice),
// else none.
CObject* FindRelinkedCopy(const CCopyMap& rkMap, CObject* pkObject);

#pragma once
// The common base of pens and brushes: an object is either empty or created,
// and may stand for one of the stock objects. A device context copies what it
// needs when the object is selected, so changing or deleting an object later
// never changes what was drawn and never leaves the context pointing at freed
// drawing attributes.

#include "platform/gdi/GdiTypes.h"

class CGdiObject
{
public:
    virtual ~CGdiObject() = default;

    // OBJ_PEN or OBJ_BRUSH.
    virtual int GetObjectType() const = 0;

    // Whether the object holds a pen or brush (as a handle would be non-null).
    bool IsCreated() const { return m_bCreated; }

    // The stock index the object was created from, -1 for an object of its own.
    int GetStockIndex() const { return m_iStock; }

    // Forgets the pen or brush; the object becomes empty.
    BOOL DeleteObject()
    {
        if (!m_bCreated)
            return FALSE;
        m_bCreated = false;
        m_iStock = -1;
        return TRUE;
    }

protected:
    bool m_bCreated = false;
    int m_iStock = -1;
};

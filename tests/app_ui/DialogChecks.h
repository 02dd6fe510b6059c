#pragma once
// Checks of a dialog as a person sees it: every visible control inside the
// client area and none over another (a group box and what it frames
// aside), and the widget of a control for driving it.

#include "platform/ui/ControlWnd.h"
#include "platform/ui/DialogWnd.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <set>

inline RECT RectInParent(const CWnd& parent, CWnd* child)
{
    RECT r;
    child->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

inline void ExpectLaidOutCleanly(const CWnd& dialog, const std::set<int>& groups = {})
{
    RECT client;
    dialog.GetClientRect(&client);
    const std::vector<CWnd*> children = dialog.GetChildren();
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (!children[i]->IsWindowVisible())
            continue;
        const RECT a = RectInParent(dialog, children[i]);
        const int idA = children[i]->GetDlgCtrlID();
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= client.right &&
                    a.bottom <= client.bottom)
            << "control " << idA << " leaves the client area";
        for (size_t j = i + 1; j < children.size(); ++j)
        {
            const int idB = children[j]->GetDlgCtrlID();
            if (!children[j]->IsWindowVisible() || groups.count(idA) || groups.count(idB))
                continue;
            const RECT b = RectInParent(dialog, children[j]);
            const bool overlap =
                a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(overlap) << "controls " << idA << " and " << idB << " overlap";
        }
    }
}

inline QWidget* ControlWidget(const CWnd& dialog, int id)
{
    auto* control = dynamic_cast<CControlWnd*>(dialog.GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

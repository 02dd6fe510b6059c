/*
 * Rounds each edge of the tool's areas separately: 10.4 to 20.6 becomes 10 to 21, and halves go
 * away from zero.
 */
#include "app/shell/PrintAreaTarget.h"

#include <cmath>

std::vector<RECT> CPrintAreaTarget::GetAreas() const
{
    std::vector<SPrintArea> areas;
    m_kTool.GetAreas(areas);
    std::vector<RECT> out;
    out.reserve(areas.size());
    for (const SPrintArea& area : areas)
        out.push_back(RECT{(LONG)std::lround(area.fLeft), (LONG)std::lround(area.fTop),
                           (LONG)std::lround(area.fRight), (LONG)std::lround(area.fBottom)});
    return out;
}

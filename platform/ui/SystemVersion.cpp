/*
 * Keeps one replaceable query in a function-local static and asks it, answering false while none
 * is set.
 */
#include "platform/ui/SystemVersion.h"

#include <utility>

namespace
{
SystemVersionQuery& Query()
{
    static SystemVersionQuery fnQuery;
    return fnQuery;
}
} // namespace

bool IsSystemVersion50()
{
    return Query() ? Query()() : false;
}

SystemVersionQuery SetSystemVersion50Query(SystemVersionQuery fnQuery)
{
    return std::exchange(Query(), std::move(fnQuery));
}

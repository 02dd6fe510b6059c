#include "platform/ui/SystemVersion.h"

#include <utility>

namespace
{
SystemVersionQuery& Query()
{
    static SystemVersionQuery query;
    return query;
}
} // namespace

bool IsSystemVersion50()
{
    return Query() ? Query()() : false;
}

SystemVersionQuery SetSystemVersion50Query(SystemVersionQuery query)
{
    return std::exchange(Query(), std::move(query));
}

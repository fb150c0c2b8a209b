/*
 * Keeps one process-wide list of areas in registration order; being a function-local static, it is
 * built on first use.
 */
#include "ServerAreas.h"

namespace TServerAreas {

static std::vector<TServerArea> &serverAreaList()
{
    static std::vector<TServerArea> list;
    return list;
}

void add(TServerArea area)
{
    for (const TServerArea &a : serverAreaList())
        if (a.name == area.name)
            return;
    serverAreaList().push_back(std::move(area));
}

const std::vector<TServerArea> &all()
{
    return serverAreaList();
}

} // namespace TServerAreas

/*
 * Keeps one creator function per name in a single map, which registration changes and lookups only
 * read.
 */
#include "pindle_full/subtasktable.h"

#include <map>

namespace pindle {

namespace {

std::map<std::string, SubTaskCreator>& Creators()
{
    // Built at the first call, so a registration from another source's static initialiser finds
    // the map ready in whatever order those initialisers run.
    static std::map<std::string, SubTaskCreator> creators;
    return creators;
}

}  // namespace

SubTaskCreator SetSubTaskCreator(const std::string& name, SubTaskCreator creator)
{
    std::map<std::string, SubTaskCreator>& creators = Creators();
    const auto found = creators.find(name);
    const SubTaskCreator previous = found == creators.end() ? nullptr : found->second;
    if (creator)
        creators[name] = creator;
    else if (found != creators.end())
        creators.erase(found);
    return previous;
}

SubTaskCreator FindSubTaskCreator(const std::string& name)
{
    const auto found = Creators().find(name);
    return found == Creators().end() ? nullptr : found->second;
}

}  // namespace pindle

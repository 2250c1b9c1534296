/*
 * Finds a script list by the name used in a command and returns a pointer to the member itself, so
 * what the caller adds or erases changes the script's own list.
 */
#include "pellor/automation/expression/ScriptLists.h"

#include <strings.h>

namespace pellor {

std::vector<std::string>* ScriptLists::ByName(const std::string& name)
{
    const std::pair<const char*, std::vector<std::string>*> lists[] = {
        {"Enemys", &Enemys}, {"Fight_room", &Fight_Room}, {"Follow", &Follow}, {"Wupin", &Wupin},
        {"Nosell", &Nosell}, {"Goods", &Goods},          {"Notar", &Notar},
    };
    for (const auto& [listName, list] : lists)
        if (::strcasecmp(name.c_str(), listName) == 0)
            return list;
    return nullptr;
}

}  // namespace pellor

#pragma once
#include <list>
#include <string>

namespace pellor {

// One "name=value" line of a script file; the name is lower-cased.
struct IniKey {
    std::string Name;
    std::string Value;
};

// One "[name]" of a script file with its keys in file order.
struct IniSection {
    std::string Name;
    std::list<IniKey> Keys;
};

}  // namespace pellor

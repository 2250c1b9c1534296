#pragma once
// «!addlist(list,values)» and «!dellist(list,values)»: the script's named
// lists edited while it runs. Values are handled from the last to the first.
#include <string>

namespace pellor {

class ExpressionHost;

class NamedLists {
public:
    static int AddListCommand(ExpressionHost& host, const std::string& list, const std::string& values)
    {
        return Edit(host, list, values, true);
    }
    static int DelListCommand(ExpressionHost& host, const std::string& list, const std::string& values)
    {
        return Edit(host, list, values, false);
    }

private:
    static int Edit(ExpressionHost& host, const std::string& list, const std::string& values, bool add);
};

}  // namespace pellor

#pragma once
// The function library of bracket expressions: text, array, map, time,
// character, list and target functions, the method form «obj.f(args)» and
// functions defined as variables «f(p1,p2)».
#include <string>
#include <vector>

namespace pellor {

class ExpressionHost;
class TargetResolver;
class VariableExpander;

class VariableFunctions {
public:
    // "insert" and "range" build no array longer than this.
    static constexpr int64_t kMaxElements = 10000;

    VariableFunctions(ExpressionHost& host, TargetResolver& targets, VariableExpander& expander)
        : Host(host), Targets(targets), Expander(expander)
    {
    }

    // userDefined: the result is a user function's body, whose brackets the
    // following passes expand.
    std::string Call(const std::string& name, const std::string& argument, const std::vector<std::string>& args,
                     bool& userDefined);

    // «!set arr.at(i) v» uses it directly.
    static std::string SetAt(const std::vector<std::string>& args);
    // Seconds since midnight of an HHMMSS text; 0 when shorter than 6 bytes.
    static int64_t Seconds(const std::string& time);

private:
    bool Library(const std::string& name, const std::string& argument, const std::vector<std::string>& args,
                 std::string& result);
    std::string Has(const std::string& argument);
    // False for a pattern that does not compile, with a system line. Not
    // while a "V@" pattern is expanded: the line would meet the matcher
    // again (the pattern then simply matches nothing).
    bool Usable(const std::string& pattern);
    std::string Count(const std::string& argument, bool scene);
    std::string TeamCount(const std::string& argument);
    std::string Equip(const std::string& argument);
    std::string Status(const std::string& argument);
    std::string Method(const std::string& name, const std::string& argument, bool& userDefined);
    std::string UserFunction(const std::string& name, const std::vector<std::string>& args, bool& userDefined);

    ExpressionHost& Host;
    TargetResolver& Targets;
    VariableExpander& Expander;
};

}  // namespace pellor

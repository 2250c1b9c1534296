#pragma once
// Bracket expressions in command texts: «[name]», «[a+b]», «[a-b]»,
// «[cond?x:y]», «[f(args)]», «[obj.method(args)]», computed '_' names and
// functions the user defines as variables. The innermost expression of the
// first closing bracket goes first, so «[d[n]]» works from the inside out.
#include <memory>
#include <string>
#include <vector>

namespace pellor {

class ExpressionHost;
class TargetResolver;
class VariableFunctions;

class VariableExpander {
public:
    // A command expands at most this many expressions and grows no longer than this.
    static constexpr int kMaxReplacements = 1000;
    static constexpr std::size_t kMaxLength = 65536;

    struct Result {
        int count = 0;
        // False when a bound stopped the expansion with expressions left.
        bool complete = true;
    };

    VariableExpander(ExpressionHost& host, TargetResolver& targets);
    ~VariableExpander();

    // A leading 'R' is removed and nothing is expanded. Brackets inside a
    // value that went in stay literal. fromPattern: a pattern's expansion,
    // which must not move the target. Returns the number of replacements.
    int ExpandVariables(std::string& text, bool fromPattern = false) { return Expand(text, fromPattern).count; }
    // The same, saying whether it ran to the end. mark: a byte position in
    // the text, moved along with the replacements before it; npos once an
    // expression took it in.
    Result Expand(std::string& text, bool fromPattern = false, std::size_t* mark = nullptr);
    // The system line for a command whose expansion a bound stopped: half an
    // expansion is no command, so nothing of it runs or leaves.
    static std::string RefusedLine(const std::string& command)
    {
        return "【系统】变量展开超出限度，命令未执行：" + command + "\n";
    }
    // The text between the brackets. False when it is empty (value emptied)
    // or names nothing (value untouched).
    bool EvaluateVariable(const std::string& expression, std::string& value);
    // Empty when the function is undefined or its arguments do not fit.
    std::string CallVariableFunction(const std::string& name, const std::string& argument,
                                     const std::vector<std::string>& args);

    bool InPattern() const { return InPattern_; }

private:
    // literal: the value came from a variable or the world and must not be
    // expanded again.
    bool Evaluate(const std::string& expression, std::string& value, bool& literal);
    bool ComputedName(const std::string& expression, std::string& value);
    std::string ValueOf(const std::string& bracketed);
    int32_t Side(const std::string& text);

    ExpressionHost& Host;
    std::unique_ptr<VariableFunctions> Functions;
    bool InPattern_ = false;
};

}  // namespace pellor

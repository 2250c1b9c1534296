#pragma once
// Condition texts: "||" then "&&" split first, then one comparison of
// ==, !=, >=, <=, <, > (the first that occurs, tried in that order).
#include <string>

namespace pellor {

class ExpressionHost;

class ConditionEvaluator {
public:
    // 1 met, 0 not met, -1 malformed (no operator; its format error is
    // printed). Inside "||" and "&&" a malformed part is not met.
    static int Evaluate(const std::string& condition, ExpressionHost& host);
};

}  // namespace pellor

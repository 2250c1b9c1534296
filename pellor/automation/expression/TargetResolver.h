#pragma once
// The current target and the Obj forms that choose it: «#1»-«#8» fight slots,
// «--», «-=», «-pattern», «@E», «@@», «@n», the own id, names, ids, "0" and
// users' numeric accounts. TargetId, the button caption, _目标 and the action
// menu always change together.
#include <cstdint>
#include <string>

namespace pellor {

class ExpressionHost;

class TargetResolver {
public:
    explicit TargetResolver(ExpressionHost& host) : Host(host) {}

    // What a resolution would do, worked out without changing anything.
    struct Plan {
        enum class Kind { Keep, Fail, RowId, Own, Object, Clear, User, Lookup, Missing };
        Kind kind = Kind::Keep;
        int64_t id = 0;
        std::string name;
        std::string idText;
    };

    // Caption and _目标; TargetId is the caller's.
    void SetTarget(const std::string& name, const std::string& idText);
    void Clear();
    bool SelectTargetById(int64_t id);
    // 0 for a row outside the list.
    int SelectListRow(int row);
    bool SelectFightSlot(const std::string& slot);
    // False when a fight slot, a '-' form, a name or an account finds nothing.
    bool ResolveTarget(const std::string& text, bool pattern);
    bool TestTarget(const std::string& text, bool pattern);

    Plan PlanTarget(const std::string& text, bool pattern);
    bool Apply(const Plan& plan);
    // The id the target would have after the plan.
    int64_t IdAfter(const Plan& plan);

private:
    // The fight list's row for «#n»; -1 when there is none.
    int FightSlotRow(const std::string& slot, bool& inFight);
    Plan RowPlan(int row);
    void SelectObject(int64_t id, const std::string& name, const std::string& idText);
    static std::string AsWholePattern(const std::string& text);

    ExpressionHost& Host;
};

}  // namespace pellor

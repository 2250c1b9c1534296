#pragma once
// The words that turn names, ids and list patterns into the object ids the
// server's item commands need: "/t", "give", "get", "use", "!c"/"!cast", "^".
#include <cstdint>
#include <string>

namespace pellor {

class CommandInterpreter;
class GameObject;
class ObjectContainer;

class ItemCommands {
public:
    explicit ItemCommands(CommandInterpreter& interpreter) : I(interpreter) {}

    int SelectTarget(const std::string& command);
    int Give(const std::string& command);
    int Get(const std::string& command);
    int Use(const std::string& command);
    int Cast(const std::string& command);
    int Deposit(const std::string& command);

    // «verb item joiner second [count]» as the scan reads it: a field the
    // text lacks stays empty, the count is 1 unless given.
    struct Fields {
        std::string item;
        std::string second;
        int32_t count = 1;
    };
    static Fields Scan(const std::string& text, const std::string& verb, const std::string& joiner);

private:
    // The command in pattern form: placeholders in, wildcards turned into expressions.
    std::string PatternCopy(const std::string& command);
    // '_' in an id field stands for a blank.
    static std::string Blanks(const std::string& field);
    static bool IsNamedField(const std::string& field);
    // «@pattern» by name, «#pattern» by id text; whole: the match must cover the text.
    const GameObject* ByField(ObjectContainer& where, const std::string& field, bool whole);
    // "@@": the Goods patterns in list order, each looked up by name.
    const GameObject* ByGoods(ObjectContainer& where);
    // "give @@" (Goods but not Nosell) or "give nosell", from the last carried object.
    const GameObject* GiftFromList(bool goods);
    enum class Failure { Form, Item, Target };
    int Failed(const std::string& verb, Failure failure);

    CommandInterpreter& I;
};

}  // namespace pellor

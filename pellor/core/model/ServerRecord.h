#pragma once
// One received record: the &key=value text and its kind (key C).
#include <cstdint>
#include <string>
#include <string_view>

namespace pellor {

class ServerRecord {
public:
    std::string Text;
    int32_t Kind = 0;

    ServerRecord() = default;
    ServerRecord(const ServerRecord&) = default;
    // Assignment never carries the kind over: it is parsed again when needed.
    ServerRecord& operator=(const ServerRecord& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~ServerRecord();

    virtual void Assign(const ServerRecord& other);
    virtual int SetText(const std::string& text);

    std::string GetValue(std::string_view key) const;
    int ParseKind();

    // Conversions of a value: atoi-style (blanks, sign, digits, stop at the
    // first other byte), saturating at the type's limits.
    static int32_t ToInt(std::string_view value);
    static int64_t ToInt64(std::string_view value);

    int32_t GetInt(std::string_view key) const { return ToInt(GetValue(key)); }
    int64_t GetInt64(std::string_view key) const { return ToInt64(GetValue(key)); }
    bool HasValue(std::string_view key) const { return !GetValue(key).empty(); }
    bool IsOne(std::string_view key) const { return GetValue(key) == "1"; }
    // A status flag such as poisoned or exercising: "0" means clear.
    bool IsNonZero(std::string_view key) const { return GetInt(key) != 0; }
};

}  // namespace pellor

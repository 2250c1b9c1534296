#pragma once
// The root of every server-side object: the server's properties and the
// client's own values, each by key or key path.
#include <cstdint>
#include <string>
#include <string_view>

#include "kestrin/session/model/ValueTree.h"

namespace kestrin {

class PropertySet {
public:
    PropertySet() = default;
    virtual ~PropertySet();

    // Kind numbers: 4 a person, 3 an item.
    virtual bool IsKind(int kind) const;

    int32_t GetInt(std::string_view key) const { return props.GetInt(key); }
    std::string GetString(std::string_view key) const { return props.GetString(key); }
    void SetInt(std::string_view key, int32_t value) { props.SetInt(key, value); }
    void SetString(std::string_view key, std::string_view value) { props.SetString(key, value); }
    void RemoveKey(std::string_view key) { props.Remove(key); }
    int32_t AddInt(std::string_view key, int32_t delta) { return props.AddInt(key, delta); }

    int32_t GetLocalInt(std::string_view key) const { return localProps.GetInt(key); }
    void SetLocalInt(std::string_view key, int32_t value) { localProps.SetInt(key, value); }

    ValueTree props;       // written by the record handlers
    ValueTree localProps;  // values the server never sends
};

}  // namespace kestrin

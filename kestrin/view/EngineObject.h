#pragma once

namespace kestrin {

// Base of the engine objects that the engine state owns but only deletes
// (magic table, object layer, obstacle grid, label fonts).
class EngineObject {
public:
    virtual ~EngineObject() = default;
};

}  // namespace kestrin

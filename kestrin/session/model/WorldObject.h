#pragma once
// An object that sits in a container and holds others: rooms, persons,
// items. Keeps the encumbrance of everything inside it and a clock for when
// a detached object may be discarded.
#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "kestrin/session/model/PropertySet.h"

namespace kestrin {

class WorldObject : public PropertySet {
public:
    using ContentList = std::list<WorldObject*>;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<int64_t()>;

    // How long a detached object is kept before it may be discarded.
    static constexpr int64_t kExpiryDelayMs = 600000;

    WorldObject();
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;
    ~WorldObject() override;

    // Puts the object at the head of the container's contents (none takes
    // it out and starts its expiry clock). Returns 1; returns 0 and changes
    // nothing when the container is the object itself or lies inside it.
    virtual int MoveTo(WorldObject* container);

    const ContentList& Contents() const { return contents_; }
    WorldObject* Owner() const { return owner_; }

    int32_t TotalEncumbrance() const;
    void AddEncumbrance(int32_t delta);
    void SetOwnEncumbrance(int32_t weight);
    int32_t OwnEncumbrance() const { return ownWeight_; }

    void DetachContents();
    bool IsExpired() const;
    int64_t ExpiryTime() const { return expiryTime_; }

    std::string DisplayName() const;

    // The clock for expiry; none restores std::chrono::steady_clock.
    static void SetClock(Clock clock);
    static int64_t Now();

private:
    void Unlink();

    int32_t ownWeight_ = 0;
    int64_t expiryTime_ = 0;
    ContentList contents_;
    WorldObject* owner_ = nullptr;
};

}  // namespace kestrin

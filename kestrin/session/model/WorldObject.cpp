/*
 * Keeps a hierarchy of containers and the weight that each one carries. The "encumb" property
 * holds the weight of the contents, ownWeight_ that of the object itself. MoveTo first refuses
 * loops, then has Unlink take the total off the old owner chain, and AddEncumbrance passes it up
 * the new one. The contents lists hold plain pointers and delete nothing; a detached object gets
 * an expiry time from one clock shared by all objects.
 */
#include "kestrin/session/model/WorldObject.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace kestrin {

namespace {

WorldObject::Clock& ClockSlot()
{
    static WorldObject::Clock clock;
    return clock;
}

int32_t Wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

} // namespace

WorldObject::WorldObject() = default;

WorldObject::~WorldObject()
{
    DetachContents();
    // The session takes objects out before deleting them; one that is still
    // inside a container must not stay behind in its contents list.
    if (owner_)
        Unlink();
}

void WorldObject::Unlink()
{
    // Needs owner_ still set. Negating -2147483648 gives 2147483648, which fits 64 bits but not
    // 32; Wrap turns it back into -2147483648.
    owner_->AddEncumbrance(Wrap(-static_cast<int64_t>(TotalEncumbrance())));
    auto& list = owner_->contents_;
    list.erase(std::find(list.begin(), list.end(), this));
    owner_ = nullptr;
}

int WorldObject::MoveTo(WorldObject* container)
{
    // A container inside this object would make the owner chain a loop.
    for (const WorldObject* up = container; up; up = up->owner_)
        if (up == this)
            return 0;

    if (owner_)
        Unlink();
    if (!container) {
        expiryTime_ = Now() + kExpiryDelayMs;
        return 1;
    }
    container->AddEncumbrance(TotalEncumbrance());
    container->contents_.push_front(this);
    owner_ = container;
    return 1;
}

int32_t WorldObject::TotalEncumbrance() const
{
    return Wrap(static_cast<int64_t>(GetInt("encumb")) + ownWeight_);
}

void WorldObject::AddEncumbrance(int32_t delta)
{
    // A total below zero is stored but ends the walk, so containers further up keep theirs.
    for (WorldObject* object = this; object; object = object->owner_) {
        if (object->AddInt("encumb", delta) < 0)
            break;
    }
}

void WorldObject::SetOwnEncumbrance(int32_t weight)
{
    if (owner_ && weight != ownWeight_)
        owner_->AddEncumbrance(Wrap(static_cast<int64_t>(weight) - ownWeight_));
    ownWeight_ = weight;
}

void WorldObject::DetachContents()
{
    while (!contents_.empty())
        contents_.front()->MoveTo(nullptr);
}

bool WorldObject::IsExpired() const
{
    return !owner_ && Now() > expiryTime_;
}

std::string WorldObject::DisplayName() const
{
    return GetString("name");
}

void WorldObject::SetClock(Clock clock)
{
    ClockSlot() = std::move(clock);
}

int64_t WorldObject::Now()
{
    if (const Clock& clock = ClockSlot())
        return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kestrin

// Containers: contents order, encumbrance bookkeeping, refused moves and the
// expiry clock.
#include <gtest/gtest.h>

#include <memory>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Item.h"
#include "kestrin/session/model/Room.h"

namespace kestrin {

namespace {

// A room with a person in it; the clock is ours.
class ModelContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads now through the fixture, so a test moves time by assigning to it. The
        // clock slot is static and outlives the fixture, which is why TearDown has to clear it.
        WorldObject::SetClock([this] { return now; });
        person.MoveTo(&room);
    }
    void TearDown() override { WorldObject::SetClock(nullptr); }

    static std::vector<WorldObject*> List(const WorldObject& container)
    {
        return {container.Contents().begin(), container.Contents().end()};
    }

    int64_t now = 1000;
    Room room;
    Character person;
};

TEST_F(ModelContainer, CarriedItemWeighsOnEveryContainerAbove)
{
    Item item;
    item.SetInt("encumb", 5);
    item.SetOwnEncumbrance(2);
    EXPECT_EQ(item.TotalEncumbrance(), 7);
    EXPECT_EQ(item.MoveTo(&person), 1);
    EXPECT_EQ(person.GetInt("encumb"), 7);
    EXPECT_EQ(room.GetInt("encumb"), 7);
    EXPECT_EQ(item.Owner(), &person);

    // Only the difference of 3 - 2 = 1 goes up the chain, so 7 becomes 8.
    item.SetOwnEncumbrance(3);
    EXPECT_EQ(person.GetInt("encumb"), 8);
    EXPECT_EQ(room.GetInt("encumb"), 8);

    // Takes off the item's total of 5 + 3 = 8, not just its own weight.
    item.MoveTo(nullptr);
    EXPECT_EQ(person.GetInt("encumb"), 0);
    EXPECT_EQ(room.GetInt("encumb"), 0);
    EXPECT_EQ(item.Owner(), nullptr);
    EXPECT_TRUE(person.Contents().empty());

    item.SetOwnEncumbrance(10); // detached: no container changes
    EXPECT_EQ(person.GetInt("encumb"), 0);
    EXPECT_EQ(item.OwnEncumbrance(), 10);
}

TEST_F(ModelContainer, MovingBetweenContainersShiftsTheWeight)
{
    Item box, coin;
    box.SetOwnEncumbrance(4);
    coin.SetOwnEncumbrance(1);
    coin.MoveTo(&box);
    EXPECT_EQ(box.GetInt("encumb"), 1);
    // The box brings its own 4 plus 1 for the coin.
    box.MoveTo(&person);
    EXPECT_EQ(person.GetInt("encumb"), 5);
    EXPECT_EQ(room.GetInt("encumb"), 5);

    // Unlinking takes 1 off the box, the person and the room; then the room alone gets it back, 5
    // - 1 + 1 = 5.
    coin.MoveTo(&room); // out of the box, onto the floor
    EXPECT_EQ(box.GetInt("encumb"), 0);
    EXPECT_EQ(person.GetInt("encumb"), 4);
    EXPECT_EQ(room.GetInt("encumb"), 5);
}

TEST_F(ModelContainer, ATotalBelowZeroStopsTheWalkUpwards)
{
    Item item;
    item.SetOwnEncumbrance(3);
    item.MoveTo(&person);
    person.SetInt("encumb", 1); // the server set a smaller value meanwhile
    // The person goes from 1 to 1 - 3 = -2. The walk ends there, so the room keeps the 3 it got
    // when the item was picked up.
    item.MoveTo(nullptr);
    EXPECT_EQ(person.GetInt("encumb"), -2);
    EXPECT_EQ(room.GetInt("encumb"), 3);
}

TEST_F(ModelContainer, NewestContentComesFirstAndAMoveInPlaceGoesToTheHead)
{
    Item a, b, c;
    a.MoveTo(&room);
    b.MoveTo(&room);
    c.MoveTo(&room);
    EXPECT_EQ(List(room), (std::vector<WorldObject*>{&c, &b, &a, &person}));
    a.SetOwnEncumbrance(2);
    const int32_t before = room.GetInt("encumb");
    // The same container still means unlink and push to the front: a goes from third place to
    // first, and its weight of 2 is taken off and added back.
    a.MoveTo(&room);
    EXPECT_EQ(List(room), (std::vector<WorldObject*>{&a, &c, &b, &person}));
    EXPECT_EQ(room.GetInt("encumb"), before);
}

TEST_F(ModelContainer, MovesIntoItselfOrItsOwnContentsAreRefused)
{
    Item bag, pouch;
    bag.SetOwnEncumbrance(2);
    bag.MoveTo(&person);
    pouch.MoveTo(&bag);
    // Walking up the owners from these targets meets the person after zero, one and two steps.
    const struct { const char* name; WorldObject* object; } targets[] = {
        {"itself", &person}, {"its bag", &bag}, {"the pouch in its bag", &pouch}};
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        EXPECT_EQ(person.MoveTo(target), 0);
        EXPECT_EQ(person.Owner(), &room);
    }
    // The loop check comes before any unlinking, so a refused move leaves owner, contents and
    // weights as they were.
    EXPECT_EQ(bag.MoveTo(&pouch), 0);
    EXPECT_EQ(bag.Owner(), &person);
    EXPECT_EQ(List(bag), (std::vector<WorldObject*>{&pouch}));
    EXPECT_EQ(person.GetInt("encumb"), 2);
    EXPECT_EQ(room.GetInt("encumb"), 2);

    // With the pouch on the floor, the walk up from it no longer meets the bag, so the move
    // refused above now succeeds.
    EXPECT_EQ(pouch.MoveTo(&room), 1); // going up the chain is fine
    EXPECT_EQ(bag.MoveTo(&pouch), 1);
    EXPECT_EQ(List(pouch), (std::vector<WorldObject*>{&bag}));
}

TEST_F(ModelContainer, DetachedObjectsExpireTenMinutesLater)
{
    Item item;
    item.MoveTo(&room);
    now = 5'000'000'000; // past what 32 bits of milliseconds hold
    EXPECT_FALSE(item.IsExpired());
    item.MoveTo(nullptr);
    EXPECT_EQ(item.ExpiryTime(), 5'000'000'000 + WorldObject::kExpiryDelayMs);
    // The comparison is strict: at exactly the expiry time the item is still kept, one millisecond
    // later it is expired.
    now += WorldObject::kExpiryDelayMs;
    EXPECT_FALSE(item.IsExpired());
    now += 1;
    EXPECT_TRUE(item.IsExpired());
    // The old expiry time has passed and stays stored; having an owner again is what makes the
    // answer false.
    item.MoveTo(&person);
    EXPECT_FALSE(item.IsExpired());
}

TEST_F(ModelContainer, DetachContentsEmptiesTheContainer)
{
    Item a, b;
    a.SetOwnEncumbrance(1);
    b.SetOwnEncumbrance(2);
    a.MoveTo(&room);
    b.MoveTo(&room);
    // Three objects leave, as SetUp already put the person in the room.
    room.DetachContents();
    EXPECT_TRUE(room.Contents().empty());
    EXPECT_EQ(room.GetInt("encumb"), 0);
    const struct { const char* name; WorldObject* object; } detached[] = {{"a", &a}, {"b", &b}, {"person", &person}};
    for (const auto& [name, object] : detached) {
        SCOPED_TRACE(name);
        EXPECT_EQ(object->Owner(), nullptr);
        EXPECT_EQ(object->ExpiryTime(), now + WorldObject::kExpiryDelayMs);
    }
}

TEST_F(ModelContainer, DestroyingAnObjectLeavesNoReferenceBehind)
{
    auto box = std::make_unique<Item>();
    Item coin;
    coin.MoveTo(box.get());
    box->SetOwnEncumbrance(3);
    box->MoveTo(&person);
    EXPECT_EQ(person.GetInt("encumb"), 3);
    // The destructor detaches the coin first and then unlinks the box, so neither the coin nor the
    // person keeps a pointer to it.
    box.reset(); // still carried: it leaves the person's contents
    EXPECT_TRUE(person.Contents().empty());
    EXPECT_EQ(person.GetInt("encumb"), 0);
    EXPECT_EQ(coin.Owner(), nullptr);
}

TEST(ModelClock, DefaultClockIsMonotonicMilliseconds)
{
    WorldObject::SetClock(nullptr);
    const int64_t first = WorldObject::Now();
    EXPECT_GT(first, 0);
    EXPECT_GE(WorldObject::Now(), first);
    Item item;
    item.MoveTo(nullptr);
    EXPECT_FALSE(item.IsExpired());
}

} // namespace

}  // namespace kestrin

#pragma once
// The rows of the side pages, the items and exits panel and the trade
// dialog, built from the world. Rows keep ids, keys or indices, never
// pointers into the world, so a row outlives the object it names.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

class Character;
class GameSession;
class Room;
class ValueTree;
class WorldObject;

class PageRows {
public:
    // item: an object id, -1 on title rows, 0 on rules and headers.
    // key: the skill page's text, or the exit id on exit rows.
    struct Row {
        std::string text;
        int32_t item = 0;
        std::string key;
    };
    using Rows = std::vector<Row>;

    static constexpr std::size_t kSkillRowMax = 409;
    static constexpr std::size_t kItemRowMax = 254;
    static constexpr int kExitSlots = 30;
    static constexpr int kVendorPageSize = 10;

    // The state tag of a character; the person page does not test meditation.
    static std::string StateTag(const WorldObject& o, bool withMeditation);
    static Rows SceneList(const Room& room, const Character* player);
    static Rows PersonPage(const Character& player);
    // magic: the spells of the usable skills instead of the skills; the
    // second value tells whether descriptions were asked for.
    static Rows SkillList(GameSession& session, const Character& player, bool magic, bool* requested);
    // The text of a carried object's row in the items panel and the trade dialog.
    static std::string CarriedRow(const WorldObject& o);
    static Rows ItemList(const Character& player);
    static Rows ExitList(const Room& room);
    static Rows TradeInventory(const Character& player);

    // A bar's two edges from left to right for value and maximum; the value
    // is held inside 0..maximum; maximum 0 fills the bar.
    static int BarEdge(int left, int width, int32_t value, int32_t maximum);

    struct VendorTable {
        std::vector<std::string> headings;  // the displayed columns, then the page column
        std::vector<std::vector<std::string>> cells;
        std::vector<int32_t> ids;           // one per row: goods id or hireling id
        int32_t maxPage = 0;
        bool known = false;                 // false for a table kind we do not know
    };
    static VendorTable Vendor(const ValueTree& table, int32_t page);
    // Highest page index for a total count: the pages that hold all of it.
    static int32_t LastPage(int32_t total, int32_t page);
};

}  // namespace kestrin

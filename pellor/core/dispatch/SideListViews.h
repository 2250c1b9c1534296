#pragma once
// Whole views of the side list: the scene (or fight scene), the carried items,
// the own character's sheet and the skills and spells. Each starts from the
// rows already in the list; Refresh empties it first.
#include <cstdint>
#include <string>

namespace pellor {

class ObjectContainer;
class ObjectListBox;
class PlayerCharacter;
class ServerRecord;

class SideListViews {
public:
    static constexpr const char* kSeparator = "---------------------------------------";

    // The view of tab 0..3; any other tab leaves the list empty. The widget
    // is refilled once, at the end.
    static void Refresh(ObjectListBox& list, int32_t tab, bool inFight, const ServerRecord& sceneRecord,
                        const ObjectContainer& scene, PlayerCharacter& player);

    static void ListScene(ObjectListBox& list, const std::string& sceneName, const ObjectContainer& scene,
                          const PlayerCharacter& player);
    // The 13-row skeleton only.
    static void ListFightScene(ObjectListBox& list, const std::string& sceneName);
    // Skeleton, then every fighter under its team.
    static void ListFight(ObjectListBox& list, const std::string& sceneName, const ObjectContainer& scene,
                          const PlayerCharacter& player);
    static void ListCarriedItems(ObjectListBox& list, const PlayerCharacter& player);
    static void ListSheet(ObjectListBox& list, const PlayerCharacter& player);
    // Needs the player's skills by id, hence not const.
    static void ListSkills(ObjectListBox& list, PlayerCharacter& player);

    static std::string CarriedHeader(const PlayerCharacter& player);
    // Row keyed with an object id.
    static void InsertKeyed(ObjectListBox& list, int index, const std::string& text, int64_t id);
    static void AddKeyed(ObjectListBox& list, const std::string& text, int64_t id);
};

}  // namespace pellor

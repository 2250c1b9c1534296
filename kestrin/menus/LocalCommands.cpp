/*
 * Decides for each command whether it is dealt with here or left to the caller. Handle tries
 * templates, then sub-menus, then direct words; a filled template goes straight to the direct
 * words and, if none takes it, to the server. A non-zero result means consumed, which also covers
 * refused, malformed and cancelled commands, while 0 leaves the command to the caller. Prompts and
 * output run through the host, and selection, player and objects come from the session.
 */
#include "kestrin/menus/LocalCommands.h"

#include "kestrin/menus/MenuHost.h"
#include "kestrin/menus/MenuTables.h"
#include "kestrin/menus/MenuText.h"
#include "kestrin/session/game/CommandText.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Room.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace kestrin {
using namespace ::platform;

namespace {

// "%ld <joiner> %ld" or a lone "%ld" (place 0); false for any other form.
bool ParseItemAndPlace(const char* rest, const char* joiner, long* item, long* place)
{
    // The trailing %c catches leftovers: "12 to 30" converts exactly two values, but "12 to 30x"
    // converts three and fails. A lone "12" stops the first scan after one value and passes the
    // second with place 0. Empty text fails both.
    const std::string two = std::string("%ld ") + joiner + " %ld%c";
    char tail = 0;
    if (std::sscanf(rest, two.c_str(), item, place, &tail) == 2)
        return true;
    *place = 0;
    return std::sscanf(rest, "%ld%c", item, &tail) == 1;
}

}  // namespace

int LocalCommands::Handle(const char* command)
{
    if (!command)
        return 0;
    if (RunTemplateCommand(command))
        return 1;
    if (subMenus_.BuildSubMenu(command))
        return 1;
    return RunDirectCommand(command);
}

int LocalCommands::Send(const std::string& line)
{
    host_.SendLine(line);
    return 1;
}

// The character after "$" picks the prompt: 1 asks for an amount, 2 for text, anything else asks
// nothing. The rest is the text to fill. With object 7 selected and 50 entered, "$1pay $1 $2"
// becomes "pay 7 $2", then "pay 7 50", which no direct word takes, so it is sent.
int LocalCommands::RunTemplateCommand(const char* command)
{
    if (command[0] != '$')
        return 0;
    const std::size_t length = std::strlen(command);
    // The test for less than 2 must come first, since length - 2 is unsigned and would wrap for a
    // lone "$". The longest accepted text is 255 characters plus its NUL.
    if (length < 2 || length - 2 >= kTemplateSize) {
        host_.Trace(std::string("refused: template too long: ") + TextCodec::Cut(command, 40));
        return 1;
    }
    // With nothing selected, "$1" stands for the id of the current room.
    WorldObject* o = session_.GetSelectedObject();
    if (!o)
        o = &session_.CurrentRoom();
    char work[kTemplateSize];
    std::snprintf(work, sizeof work, "%s", command + 2);
    const std::string id = std::to_string(o->GetInt("object"));
    ReplaceAll(work, "$1", id.c_str(), kTemplateSize);
    std::string replacement;
    if (command[1] == '1') {
        const int32_t amount = AskAmount(0);
        if (amount == -1)
            return 1;
        replacement = std::to_string(amount);
    } else if (command[1] == '2') {
        replacement = AskText();
    }
    if (command[1] == '1' || command[1] == '2') {
        // The filled text must still fit, else it is refused whole.
        std::string filled = work;
        // The search resumes behind the inserted text, so an entered "$2" is not replaced again;
        // otherwise the loop would never end.
        for (std::size_t at = filled.find("$2"); at != std::string::npos; at = filled.find("$2", at + replacement.size()))
            filled.replace(at, 2, replacement);
        if (filled.size() >= kTemplateSize) {
            host_.Trace("refused: filled template too long: " + TextCodec::Cut(filled, 40));
            return 1;
        }
        std::snprintf(work, sizeof work, "%s", filled.c_str());
    }
    // The direct words come first, so a template can also trigger a local prompt; only text they
    // do not consume is sent.
    if (!RunDirectCommand(work))
        Send(work);
    return 1;
}

// A maximum of 0 means no limit, and the answer "all" then yields 0. Entered values below 1 are
// passed on as they are, which is why callers that need a real quantity test for less than 1 and
// not just for -1.
int32_t LocalCommands::AskAmount(int32_t maximum)
{
    int32_t amount = 0;
    const MenuHost::PromptResult r = host_.RunAmountPrompt(&amount);
    if (r == MenuHost::kAll)
        amount = maximum;
    else if (r != MenuHost::kEntered)
        return -1;
    if (maximum != 0 && amount > maximum) {
        host_.PrintText("输入的数量超过现有数量。");
        return -1;
    }
    return amount;
}

std::string LocalCommands::AskText()
{
    std::string text;
    if (!host_.RunTextPrompt(&text))
        return {};
    return TextCodec::Cut(text, kAskTextMax);
}

int LocalCommands::RunDirectCommand(const char* command)
{
    if (std::strlen(command) >= kDirectSize) {
        host_.Trace(std::string("refused: command too long: ") + TextCodec::Cut(command, 40));
        return 1;
    }
    // SplitFirstWord leaves the first word in word and puts the remainder into rest. The command
    // itself stays untouched, so branches can forward it whole. Both buffers have the full command
    // size, so after the length check neither copy is cut.
    char word[kDirectSize];
    char rest[kDirectSize];
    std::snprintf(word, sizeof word, "%s", command);
    SplitFirstWord(word, rest, sizeof rest);
    const std::string w = word;
    Character* p = session_.Player();
    if (w == "mv" || w == "loc") {
        host_.PrintText("无效的指令。");
        return 1;
    }
    if (w == "tunechannel_") {
        const int32_t index = DecimalText::ToInt32(rest);
        session_.SetChannelIndex(index);
        std::string caption;
        const auto& verbs = session_.ChannelVerbs();
        // An index from outside the list keeps the caption empty.
        if (index >= 0 && static_cast<std::size_t>(index) < verbs.size())
            caption = MenuTables::ChannelLabel(*std::next(verbs.begin(), index));
        host_.SetChannelCaption(caption);
        return 1;
    }
    if (w == "drop")
        return Drop(rest);
    if (w == "give")
        return Give(command, rest);
    if (w == "get")
        return Get(command, rest);
    if (w == "deposit" || w == "withdraw" || w == "loan") {
        const int32_t amount = AskAmount(0);
        // Covers a cancelled prompt (-1) as well as "all", which is 0 here because no maximum is
        // given; neither sends anything.
        if (amount >= 1)
            Send(MenuText::Format("%s %s %ld", word, rest, static_cast<long>(amount)));
        return 1;
    }
    if (w == "trade") {
        host_.SetShopRequest(session_.SelectedId());
        session_.RequestShopList(0);
        return 1;
    }
    if (w == "who") {
        long a = 0, b = 0, c = 0;
        // The filter changes only when all three numbers are present, and only the third is used.
        // The list is requested either way.
        if (std::sscanf(rest, "%ld %ld %ld", &a, &b, &c) == 3)
            session_.SetWhoFilter(static_cast<int32_t>(c));
        session_.RequestWho(0);
        return 1;
    }
    if (w == "remfriend") {
        // The local friend mark and list entry are taken from the selected object, not from the id
        // in the command. The command is sent even when nothing is selected.
        if (WorldObject* s = session_.GetSelectedObject()) {
            s->RemoveKey("is_friend");
            auto& ids = session_.FriendIds();
            auto it = std::find(ids.begin(), ids.end(), s->GetInt("object"));
            if (it != ids.end())
                ids.erase(it);
            host_.RefreshFriendPage();
            host_.RefreshUserListIfShown();
        }
        Send(command);
        return 1;
    }
    // The first argument is split off and the remainder is the id: "t 0 abc" tracks "abc".
    if (w == "t") {
        char first[kDirectSize];
        char id[41];
        std::snprintf(first, sizeof first, "%s", rest);
        SplitFirstWord(first, id, sizeof id);
        TrackFriend(id);
        return 1;
    }
    if (w == "settarget") {
        const std::string text = AskText();
        if (!text.empty())
            TrackFriend(text);
        return 1;
    }
    if (w == "skill") {
        if (p && session_.GetSelectedObject() == p)
            subMenus_.BuildSkillMenu(p);
        // Returns 0 even after the skill menu was built, so the command still counts as not
        // consumed and can go on to the server.
        return 0;
    }
    return 0;
}

// An id the session can select needs no message. Otherwise the friend is requested from the server
// and the id is kept in the player's "wait_target".
void LocalCommands::TrackFriend(const std::string& id)
{
    if (session_.SelectFriendById(id.c_str()))
        return;
    Send("addfriend 0 " + id);
    if (Character* p = session_.Player())
        p->SetString("wait_target", id);
}

// Rewrites the command with the player's map position and a count. For a stack of 20 with 5
// entered at position 3, 4, "drop 12 to 30" is sent as "drop 12 3 4 to 30 5"; without a container
// the place is 0. An unknown item returns 0, leaving the command to the caller, while a malformed
// one is swallowed.
int LocalCommands::Drop(const char* rest)
{
    long item = 0, container = 0;
    if (!ParseItemAndPlace(rest, "to", &item, &container))
        return 1;
    WorldObject* o = session_.FindObject(static_cast<int32_t>(item));
    if (!o)
        return 0;
    long count = 1;
    if (o->GetInt("amount") > 1) {
        count = AskAmount(o->GetInt("amount"));
        if (count < 1)
            return 1;
    }
    Character* p = session_.Player();
    Send(MenuText::Format("drop %ld %ld %ld to %ld %ld", item, static_cast<long>(p ? p->GetInt("map/ex") : 0),
                          static_cast<long>(p ? p->GetInt("map/ey") : 0), container, count));
    return 1;
}

// Both ids are required, and unlike in Drop and Get an unknown item is consumed silently. A
// cancelled amount returns early, so the selection moves to the receiver only after something was
// sent.
int LocalCommands::Give(const char* command, const char* rest)
{
    long item = 0, receiver = 0;
    char tail = 0;
    if (std::sscanf(rest, "%ld to %ld%c", &item, &receiver, &tail) != 2)
        return 1;
    WorldObject* o = session_.FindObject(static_cast<int32_t>(item));
    if (!o)
        return 1;
    if (o->GetInt("amount") > 1) {
        const int32_t count = AskAmount(o->GetInt("amount"));
        if (count < 1)
            return 1;
        Send(MenuText::Format("give %ld to %ld %ld", item, receiver, static_cast<long>(count)));
    } else {
        Send(command);
    }
    host_.SetSelectedIdQuietly(static_cast<int32_t>(receiver));
    return 1;
}

int LocalCommands::Get(const char* command, const char* rest)
{
    long item = 0, container = 0;
    if (!ParseItemAndPlace(rest, "from", &item, &container))
        return 1;
    WorldObject* o = session_.FindObject(static_cast<int32_t>(item));
    if (!o)
        return 0;
    // Coins skip the amount prompt, so their command goes out unchanged, like that of a single
    // item.
    if (o->GetInt("amount") > 1 && o->GetString("id") != "coin") {
        const int32_t count = AskAmount(o->GetInt("amount"));
        if (count < 1)
            return 1;
        Send(MenuText::Format("get %ld from %ld %ld", item, container, static_cast<long>(count)));
        return 1;
    }
    Send(command);
    return 1;
}

}  // namespace kestrin

#pragma once
// Commands handled on this side before anything goes to the server:
// "$1"/"$2" templates, "_" sub-menus and a set of direct words that ask for
// an amount, choose a channel or track friends.
#include <cstdint>
#include <string>

#include "kestrin/menus/SubMenus.h"

namespace kestrin {

class GameSession;
class MenuHost;

class LocalCommands {
public:
    // Room for a template's text and a direct command, each with its NUL.
    static constexpr std::size_t kTemplateSize = 256;
    static constexpr std::size_t kDirectSize = 512;
    static constexpr std::size_t kAskTextMax = 254;

    LocalCommands(GameSession& session, MenuHost& host) : session_(session), host_(host), subMenus_(session, host) {}

    // Non-zero when the command was consumed here.
    int Handle(const char* command);
    int RunTemplateCommand(const char* command);
    int RunDirectCommand(const char* command);
    // The amount, or -1 when cancelled or above a non-zero maximum.
    int32_t AskAmount(int32_t maximum);
    // The entered text cut to its limit; empty when cancelled.
    std::string AskText();

    SubMenus& Menus() { return subMenus_; }

private:
    int Send(const std::string& line);
    int Drop(const char* rest);
    int Give(const char* command, const char* rest);
    int Get(const char* command, const char* rest);
    void TrackFriend(const std::string& id);

    GameSession& session_;
    MenuHost& host_;
    SubMenus subMenus_;
};

}  // namespace kestrin

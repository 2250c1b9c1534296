#pragma once
// The words that act on the client itself: switches, output, the session
// log, the tray tip, the side-list tab, leaving a room, the action menu and
// the channel menu, scripts, room files, variables, lists, other copies, the
// alarm and the long-running workers.
#include <string>

namespace pellor {

class CommandInterpreter;

class LocalCommands {
public:
    explicit LocalCommands(CommandInterpreter& interpreter) : I(interpreter) {}

    int Switch(const std::string& command);
    int Where(const char* key);
    int Laugh();
    int Text(const std::string& command);
    int Out(const std::string& command);
    int LogLine(const std::string& command);
    int Exit();
    int Worker(const std::string& word, const std::string& argument, int delayMs);
    int Tab(const std::string& command);
    int Set(const std::string& command, bool silent);
    int Unset(const std::string& command);
    int UnsetAll();
    int Clear();
    int Num(const std::string& command);
    int Go(const std::string& command, int delayMs);
    int Tip(const std::string& command);
    int Ping();
    int Tell(const std::string& command);
    int Lead(const std::string& command);
    int Alarm(const std::string& command);
    int ClearMenu();
    int ShowMenu();
    int ChannelMenu();
    int Click(const std::string& argument);
    int LoadRoom(const std::string& name);
    int Load(const std::string& path);
    int EditList(const std::string& argument, bool add);
    int MenuTitle(const std::string& title);
    int AddMenu(const std::string& argument);

private:
    CommandInterpreter& I;
};

}  // namespace pellor

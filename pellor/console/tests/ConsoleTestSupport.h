#pragma once
// Shared pieces of the console tests: an automation that records what the console asks of it,
// and a console window whose profile lives in a temporary folder.
#include "pellor/core/dispatch/ConsoleAutomation.h"
#include "pellor/console/ConsoleDlg.h"
#include "pellor/console/ConsoleOutput.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/text/qt/QtText.h"
#include "platform/profile/tests/TempFolder.h"
#include "platform/ui/qt/tests/TestApp.h"
#include "platform/ui/qt/TimerSet.h"
#include "platform/text/TextCodec.h"

#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pellor {
using namespace ::platform;

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A profile that logs in as hero to a server on this machine.
inline std::string ServerProfile(int port)
{
    return "[Login]\nServer=127.0.0.1\nPort=" + std::to_string(port) + "\nID=hero\nPassWord=secret\n";
}

class RecordingAutomation : public ConsoleAutomation {
public:
    std::vector<std::string> matched;
    std::vector<std::string> filterPrefixes;
    int32_t clsTime = 0;

    // The script start-up asks for.
    bool scriptLoads = false;
    std::vector<std::string> scriptLoaded; // path, name, id
    int32_t preCmdDelay = 0;
    std::vector<std::string> preCommands;

    int32_t ClsTime() const override { return clsTime; }
    bool LoadScript(const std::string& path, const std::string& name, const std::string& id) override
    {
        scriptLoaded = {path, name, id};
        return scriptLoads;
    }
    int32_t PreCmdDelay() const override { return preCmdDelay; }
    std::vector<std::string> TakePreCommands() override { return std::exchange(preCommands, {}); }
    bool IsFiltered(const std::string& text) const override
    {
        for (const std::string& prefix : filterPrefixes)
            if (text.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    bool MatchLine(const std::string& line) override
    {
        matched.push_back(line);
        return false;
    }
};

// A console over a profile in a temporary folder, with the program folder
// (menu.txt, color.txt) pointed at the same folder.
class ConsoleFixture {
public:
    explicit ConsoleFixture(const std::string& profileBody = "[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n")
    {
        TestApp();
        ProgramFolder::Override(folder.Path());
        profilePath = folder.File("hero.ini");
        // The body is GBK already, as every literal is at run time.
        TempFolder::Write(profilePath, profileBody);
        profile.SetPath(TextCodec::Utf8ToGbk(profilePath));
    }

    // Builds the window; files to read at initialisation must exist first.
    template <class Dialog = ConsoleDlg>
    ConsoleDlg& Open(bool loadProfile = true)
    {
        if (loadProfile)
            profile.Load();
        dialog = std::make_unique<Dialog>();
        dialog->Profile = &profile;
        dialog->SetMessageBoxes(&boxes);
        dialog->SetEngineFactory([this](ConsoleDlg&) {
            auto made = std::make_unique<RecordingAutomation>();
            automation = made.get();
            return made;
        });
        dialog->OnInitDialog();
        return *dialog;
    }

    // Builds the window over the program's own automation, with the script
    // of the profile loaded and the start-up switches applied; it stays
    // unconnected.
    ConsoleDlg& OpenStarted(const ConsoleDlg::EngineFactory& factory)
    {
        profile.Load();
        dialog = std::make_unique<ConsoleDlg>();
        dialog->Profile = &profile;
        dialog->SetMessageBoxes(&boxes);
        dialog->SetEngineFactory(factory);
        dialog->OnInitDialog();
        dialog->OnTimer(ConsoleDlg::kTimerRoomFile);
        dialog->OnTimer(ConsoleDlg::kTimerScript);
        dialog->Timers().KillAll();
        return *dialog;
    }

    std::string OutputText() const
    {
        return QtText::ToGbk(dialog->Output->toPlainText());
    }
    // The colour (0x00BBGGRR) of the character at a document position.
    uint32_t ColorAt(int position) const
    {
        QTextCursor cursor(dialog->Output->document());
        cursor.setPosition(position);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QColor c = cursor.charFormat().foreground().color();
        return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    }
    QTextCharFormat FormatAt(int position) const
    {
        QTextCursor cursor(dialog->Output->document());
        cursor.setPosition(position);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        return cursor.charFormat();
    }
    int PositionOf(const std::string& gbk) const
    {
        return dialog->Output->toPlainText().indexOf(QtText::FromGbk(gbk));
    }

    TempFolder folder;
    std::string profilePath;
    LoginProfile profile;
    MessageBoxRecorder boxes;
    RecordingAutomation* automation = nullptr;
    std::unique_ptr<ConsoleDlg> dialog;
};

}  // namespace pellor

/*
 * Takes the text client from its command-line arguments to the end of its session. The arguments,
 * or failing them a file dialog, give the profile path; the profile is loaded and the console
 * window then runs on it modally. The file dialog and the modal run are callable members that the
 * constructor fills with the Qt versions, so a replacement has to be set before InitInstance.
 * Cancelled, failed and completed starts alike return 0.
 */
#include "pellor/console/TextClientApp.h"

#include "pellor/console/ConsoleDlg.h"
#include "pellor/console/ConsoleEngine.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/ui/qt/QtMessageBoxes.h"
#include "platform/text/qt/QtText.h"
#include "platform/text/TextCodec.h"

#include <QFileDialog>

#include <memory>

namespace pellor {
using namespace ::platform;

namespace {
const char* const kAppTitle = "Duskvale客户端";
} // namespace

TextClientApp::TextClientApp()
{
    ChooseFile = [] {
        const QString chosen =
            QFileDialog::getOpenFileName(nullptr, QString(), QString(), QtText::FromGbk("登录文件 (*)"));
        return chosen.toStdString();
    };
    RunDialog = [](ConsoleDlg& dialog) { return dialog.exec(); };
}

TextClientApp::~TextClientApp() = default;

std::string TextClientApp::ProfilePathFrom(const std::vector<std::string>& arguments)
{
    std::string joined;
    for (const std::string& argument : arguments) {
        // A blank goes only between pieces, so a path split at a single blank, "my" and
        // "file.ini", comes back as "my file.ini".
        if (!joined.empty())
            joined += ' ';
        joined += argument;
    }
    return TextCodec::Utf8ToGbk(joined);
}

int TextClientApp::InitInstance(const std::vector<std::string>& arguments)
{
    QtMessageBoxes qtBoxes;
    MessageBoxes& boxes = Boxes ? *Boxes : qtBoxes;

    LoginProfile profile("");
    std::string path = ProfilePathFrom(arguments);
    if (path.empty()) {
        const std::string chosen = ChooseFile();
        if (chosen.empty())
            return 0;
        path = TextCodec::Utf8ToGbk(chosen);
    }
    profile.SetPath(path);
    if (!profile.Load()) {
        if (profile.LastFault() == LoginProfile::Fault::UnsupportedScheme)
            boxes.Show("当前版本不支持的加密算法，请更新到新版。", "");
        else
            boxes.Show("无效的登录文件!", kAppTitle);
        return 0;
    }
    // POSIX sockets need no start-up of their own.
    auto dialog = std::make_unique<ConsoleDlg>();
    // The dialog gets the address of a local, so the profile has to be declared before it and
    // outlive it.
    dialog->Profile = &profile;
    dialog->SetEngineFactory(ConsoleEngine::Factory());
    if (Boxes)
        dialog->SetMessageBoxes(Boxes);
    RunDialog(*dialog);
    dialog.reset();
    return 0;
}

}  // namespace pellor

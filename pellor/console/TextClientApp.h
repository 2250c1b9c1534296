#pragma once
// Start-up of the text client: the login profile from the command line or a
// file dialog, then the console window, run modally for the whole session.
#include <functional>
#include <string>
#include <vector>

namespace platform { class MessageBoxes; }

namespace pellor {
using namespace ::platform;

class ConsoleDlg;
class LoginProfile;

class TextClientApp {
public:
    // Returns the chosen file (UTF-8), or an empty text when cancelled.
    using FileChooser = std::function<std::string()>;
    using DialogRunner = std::function<int(ConsoleDlg&)>;

    TextClientApp();
    ~TextClientApp();

    // Tests replace the boxes, the file dialog and the modal run.
    void SetMessageBoxes(MessageBoxes* boxes) { Boxes = boxes; }
    void SetFileChooser(FileChooser chooser) { ChooseFile = std::move(chooser); }
    void SetDialogRunner(DialogRunner runner) { RunDialog = std::move(runner); }

    // The arguments after the program name; the process's exit code.
    int InitInstance(const std::vector<std::string>& arguments);

    // The profile path of a command line: the arguments joined by blanks,
    // converted to GBK.
    static std::string ProfilePathFrom(const std::vector<std::string>& arguments);

private:
    MessageBoxes* Boxes = nullptr;
    FileChooser ChooseFile;
    DialogRunner RunDialog;
};

}  // namespace pellor

/*
 * Runs a client against a scripted server on this machine and lets tests work its pop-up panel
 * with real mouse clicks. Start must have returned true before ClickRow, which goes through the
 * client object unchecked. The frame clock and the panel's clock both read one counter, so client
 * time stands still until ClickRow or a test adds to it. The flags and display state are global,
 * so the destructor puts them back for the next test.
 */
#include "kestrin/shell/tests/MenuClientFixture.h"
#include "kestrin/state/ClientConfig.h"
#include "kestrin/state/DisplayState.h"

#include "kestrin/shell/LoginDlg.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/menus/qt/PopupMenuDlg.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/FrameDriver.h"

#include <QLineEdit>
#include <QTest>

#include <fstream>

namespace kestrin {

namespace {

void ResetFlags()
{
    AppActive = SessionStarted = PreLoginRender = SceneEntered = ClientClosing = ManualReconnect = 0;
}

}  // namespace

MenuClientFixture::MenuClientFixture(const std::string& tag) : dir(std::make_unique<ScratchFolder>(tag)) {}

MenuClientFixture::~MenuClientFixture()
{
    // There is no client if Start gave up early. The frame clock's lambda holds this fixture, so
    // it is removed before the fixture is gone.
    if (app)
        app->ExitInstance();
    SetFrameClock(nullptr);
    ResetFlags();
    theDisplayState = DisplayState();
}

bool MenuClientFixture::Start()
{
    ShellApp();
    ResetFlags();
    if (!game.LoadScenarioGbk("expect ^login\n"
                              "send &C=18&M=江湖测试服&R=61&V=1.0&S=0&U=812\n"
                              "send &C=17&O=812&N=少侠&I=shao xia\n"
                              "send &C=10&R=1001&N=村口&I=cunkou&F=0&D=村口\n"
                              "send &C=11&E=1001&T=5&i=0\n"
                              "send &C=17&O=5&N=店小二&I=xiao er&v=1\n"
                              "send &C=11&E=812&T=8&i=1\n"
                              "send &C=17&O=8&N=长剑&I=sword&w=1\n"
                              "send &C=11&E=812&T=9&i=1\n"
                              "send &C=17&O=9&N=药丸&I=pill&a=3&f=1\n")
        || !game.Start())
        return false;
    // The port is known only once the server has started, so the list is written here, before the
    // client reads its folder.
    std::ofstream(dir->Join("clientlist.txt"), std::ios::binary) << "127.0.0.1:" << game.Port() << ":6500:Test\r\n";
    if (displayMode != 0) {
        LoginConfig stored;
        stored.display.mode = static_cast<uint8_t>(displayMode);
        if (!ClientConfig::Write(dir->Join(ClientConfig::kFileName), stored))
            return false;
    }
    SetFrameClock([this] { return static_cast<uint32_t>(now); });
    ClientApp::Options o;
    o.folder = dir->Path();
    o.changeFolder = false;
    o.site = "";
    o.boxes = &boxes;
    o.runLogin = [](LoginDlg& dlg) {
        dlg.findChild<QLineEdit*>("account")->setText("20261226");
        dlg.findChild<QLineEdit*>("password")->setText("pw");
        dlg.OnOK();
        return dlg.result();
    };
    app = std::make_unique<ClientApp>(o);
    if (!app->InitInstance({}))
        return false;
    app->Main()->Popup()->clock = [this] { return now; };
    if (displayMode == 0)
        app->Main()->resize(635, 560);
    UiSession& s = app->Session();
    // Object 9 comes last in the script, so its amount of 3 shows that the earlier lines have
    // arrived too.
    if (!QTest::qWaitFor([&] { return s.FindObject(9) && s.FindObject(9)->GetInt("amount") == 3; }, 8000))
        return false;
    app->Main()->OnTimer(MainWnd::kEnterWorld);
    return true;
}

bool MenuClientFixture::ClickRow(const std::string& label)
{
    PopupMenuDlg* popup = app->Main()->Popup();
    const auto& items = popup->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].label != label)
            continue;
        // Row i is on the page when FirstItem() <= i < FirstItem() + kRows. The turn limit ends
        // the loop if paging never gets there.
        for (int turns = 0; turns < 8 && (static_cast<int>(i) < popup->FirstItem() || static_cast<int>(i) >= popup->FirstItem() + PopupMenuDlg::kRows); ++turns) {
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->PageRow().center());
            now += 300;
        }
        // Item rows count from 1: with FirstItem() at 4, item 6 is clicked at row 3.
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->RowCenter(static_cast<int>(i) - popup->FirstItem() + 1));
        now += 300;
        QApplication::processEvents();
        return true;
    }
    return false;
}

}  // namespace kestrin

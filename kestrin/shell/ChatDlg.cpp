/*
 * Runs the command bar: Enter in the input line passes the text to the session, and the buttons
 * send a command or call functions that the owner has set. A repeating timer drives OnTick, which
 * works out the tray's tip and icon state and advances the reconnect countdown. The layout and the
 * captions are redone in CreateMe on each resize.
 */
#include "kestrin/shell/ChatDlg.h"

#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/model/WorldObject.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace kestrin {
using namespace ::platform;

ChatDlg::ChatDlg(GameSession& session, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), session_(session), boxes_(boxes), edit_(new QLineEdit(this)),
      channel_(new QPushButton(QtText::FromGbk("频道"), this)), target_(new QPushButton(QtText::FromGbk("无目标"), this)),
      path_(new QPushButton(QtText::FromGbk("寻路"), this)), timer_(new QTimer(this))
{
    edit_->setObjectName("commandLine");
    channel_->setObjectName("channelButton");
    target_->setObjectName("targetButton");
    path_->setObjectName("pathButton");
    // Clicking a button must not take the keyboard away from the input line.
    for (QPushButton* b : {channel_, target_, path_})
        b->setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    edit_->installEventFilter(this);
    QObject::connect(target_, &QPushButton::clicked, this, [this] { session_.SendCommand("settarget"); });
    QObject::connect(channel_, &QPushButton::clicked, this, [this] {
        if (session_.Player() && channelCommand)
            channelCommand();
    });
    QObject::connect(path_, &QPushButton::clicked, this, [this] {
        if (pathCommand)
            pathCommand();
    });
    QObject::connect(timer_, &QTimer::timeout, this, [this] { OnTick(); });
    timer_->start(kTickMs);
}

bool ChatDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both Enter keys are consumed here, so the line edit and the parent windows never see
        // them.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OnOK();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatDlg::OnOK()
{
    std::string text = QtText::ToGbk(edit_->text());
    // Lengths are counted in GBK bytes, where a Chinese character takes two. A text of 600 bytes
    // is refused and stays in the line for editing; one of 510 goes out cut to at most 499.
    if (text.size() > kRefuseOver) {
        boxes_.Show("请不要超过 512 个字符！", "Duskvale");
        return;
    }
    // Never half a character at the cut.
    if (text.size() >= kCutAt)
        text = TextCodec::Cut(text, kCutAt);
    edit_->selectAll();
    session_.SendChannelInput(text.c_str());
    edit_->clear();
    edit_->setFocus();
}

void ChatDlg::StopTickTimer()
{
    timer_->stop();
}

void ChatDlg::OnTick()
{
    char tip[64];
    const bool waiting = PendingTellFrom != 0;
    if (waiting) {
        std::snprintf(tip, sizeof tip, "接受到 %d 的私聊信息", PendingTellFrom);
        // The counter moves only while a tell is waiting. Its lowest bit is the icon state, so the
        // icon changes on nearly every tick; going from 10000 to 0 keeps it even and dark for one
        // tick more.
        blink_ = blink_ >= 10000 ? 0 : blink_ + 1;
    } else {
        std::snprintf(tip, sizeof tip, "%s", "Duskvale图形版");
    }
    // The tray picture is painted anew on each update: only a change is sent.
    const bool lit = waiting && (blink_ & 1);
    // The first update goes out even if it equals the initial values. Nothing is noted as sent
    // while trayUpdate is unset, so one set later still gets the current state.
    if (trayUpdate && (!traySent_ || lit != trayLit_ || trayTip_ != tip)) {
        traySent_ = true;
        trayLit_ = lit;
        trayTip_ = tip;
        trayUpdate(tip, lit);
    }
    // Tick stands first so that the countdown advances even when connect is not set. An unset
    // linkBusy counts as not busy.
    if (countdown_.Tick(ClientClosing != 0, linkBusy && linkBusy()) && connect)
        connect();
}

void ChatDlg::CreateMe()
{
    const DisplayState& d = theDisplayState;
    const int w = std::max(width(), 120);
    const int h = height() < 18 ? 22 : height();
    int c = 20, b = 48;
    if (d.displayMode >= 2) {
        // The sizes grow from a client area of 635 by 520, with lower limits that keep the buttons
        // usable.
        c = std::max(MulDiv(20, d.clientHeight, 520), 18);
        b = std::max(MulDiv(48, d.clientWidth, 635), 40);
    }
    const int y = std::max((h - c) / 2, 1);
    // The line takes what three buttons and the gaps leave. At width 800 with 48-pixel buttons it
    // is 650 wide, and the buttons start at 652, 700 and 748.
    const int e = std::max(w - 3 * b - 6, 40);
    edit_->setGeometry(0, y, e, c);
    channel_->setGeometry(e + 2, y, b, c);
    target_->setGeometry(e + b + 2, y, b, c);
    path_->setGeometry(e + 2 * b + 2, y, b, c);
    edit_->setEnabled(true);
    edit_->setReadOnly(false);
    channel_->setText(session_.Player() ? QtText::FromGbk(session_.CurrentChannelVerb()) : QtText::FromGbk("频道"));
    // With an object selected the caption is left alone; UpdateTargetButton puts the name there.
    if (!session_.GetSelectedObject())
        target_->setText(QtText::FromGbk("无目标"));
    path_->setText(QtText::FromGbk("寻路"));
}

void ChatDlg::resizeEvent(QResizeEvent*)
{
    CreateMe();
}

void ChatDlg::UpdateTargetButton()
{
    WorldObject* o = session_.GetSelectedObject();
    target_->setText(o ? QtText::FromGbk(o->DisplayName()) : QtText::FromGbk("无目标"));
}

void ChatDlg::SetChannelCaption(const std::string& gbk)
{
    channel_->setText(QtText::FromGbk(gbk));
}

}  // namespace kestrin

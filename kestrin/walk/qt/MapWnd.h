#pragma once
// The map window: covers the main window's client area and shows the rooms
// around the player or the whole map from webmap.json; a click previews the
// route to a room, "确定" walks there. It follows the room every 400 ms.
#include <QFontMetrics>
#include <QRect>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace kestrin {

class WalkBinding;

class MapWnd : public QWidget {
public:
    enum Command { kSceneMap = 4101, kWholeMap = 4102, kStopWalking = 4103, kClose = 4104 };

    // What survives closing the window.
    struct ViewState {
        int view = 0;  // 0 scene map, 1 whole map
        float zoom = 1.0f, panX = 0, panY = 0;
        bool pressed = false, moved = false;
        QPoint pressAt;
        float pressPanX = 0, pressPanY = 0;
        std::string lastRoomKey;
        bool walkingSeen = false;
        std::string target;
        bool chosen = false;
        int steps = 0;
        std::string notice;
        std::vector<std::string> route;
        std::vector<int> shown;
        std::vector<char> shownFlag;
        struct Label {
            int node;
            QRect rect;
        };
        std::vector<Label> labels;
        QRect header[4], ok, cancel, zoomIn, zoomOut;
    };
    static ViewState& State();

    // Opens the window over the main window, or shows the one there is.
    static MapWnd* MiniMapClick(WalkBinding& walk);
    static bool IsMapWndOpen();
    static MapWnd* Instance();
    static void DestroyMapWnd();

    // Use MiniMapClick; direct creation is for a window of its own (benchmarks).
    MapWnd(QWidget* parent, WalkBinding& walk);
    ~MapWnd() override;
    void Place();
    void OnTimer();
    void RunCommand(int id);
    void PreviewRoute(const std::string& gbkName);
    void RefreshWalkRoute();
    void SelectShownNodes();
    // Bounds of the shown nodes, measured before projecting.
    void MeasureShownNodes();
    QPoint ProjectMapNode(int node, const QRect& content) const;
    static void Zoom(float factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void HidePanes();
    void ShowPanes();
    void Click(QPoint at);
    // The main window's client area, when there is a main window.
    static QWidget* Client(WalkBinding& walk);
    static QRect ClientArea(WalkBinding& walk);

    WalkBinding& walk_;
    QTimer timer_;
    QFont font_;
    const QStaticText& Label(int node, const QFontMetrics& fm);

    std::vector<QWidget*> hidden_;
    std::vector<QStaticText> labels_;
    std::vector<int> labelWidths_;
    struct Bounds {
        float minX, minY, spanX, spanY;
    } bounds_{0, 0, 1, 1};
};

}  // namespace kestrin

/*
 * Holds the map's palette as inline constants, so source files that include it share one object
 * per colour.
 */
#pragma once
// The map views' colours.
#include <QColor>

namespace kestrin {

namespace MapColours {
inline const QColor kBackground{16, 12, 8};
inline const QColor kFrame{168, 132, 64};
// Marks the active view's title, the current room and the route line alike.
inline const QColor kHighlight{255, 212, 121};
inline const QColor kEdge{198, 170, 112};
inline const QColor kPlainText{216, 200, 168};
inline const QColor kTarget{108, 182, 255};
inline const QColor kRouteRoom{255, 224, 138};
inline const QColor kOtherRoom{152, 138, 112};
inline const QColor kZoomFill{26, 20, 12};
inline const QColor kMiniBorder{138, 107, 48};
inline const QColor kMiniDot{180, 150, 96};
} // namespace MapColours

}  // namespace kestrin

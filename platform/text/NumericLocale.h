#pragma once

namespace platform {

// Qt's application object hands the user's locale to the C library, and
// with it a decimal comma to printf, strtod and atof under many desktops.
// The programs' numbers are data (files, server text, protocol lines), so
// the C library keeps the point; Qt's own widgets follow the user still.
class NumericLocale {
public:
    // Call right after the application object is made.
    static void UseClassic();
};

}  // namespace platform

/*
 * Resets only the C library's number formatting, leaving its other locale categories alone.
 */
#include "platform/text/NumericLocale.h"

#include <clocale>

namespace platform {

void NumericLocale::UseClassic()
{
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace platform

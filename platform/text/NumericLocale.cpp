#include "platform/text/NumericLocale.h"

#include <clocale>

void NumericLocale::UseClassic()
{
    std::setlocale(LC_NUMERIC, "C");
}

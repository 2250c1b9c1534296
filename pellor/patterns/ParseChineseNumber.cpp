/*
 * Reads the numeral once from left to right: a digit waits in d until a unit character takes it,
 * and what is still waiting at the end counts as ones. 三百二十 leaves hundreds 3, tens 2 and d 0,
 * which gives 320.
 */
#include "pellor/patterns/ParseChineseNumber.h"

#include "platform/text/TextCodec.h"

#include <string>

namespace pellor {
using namespace ::platform;

int32_t ParseChineseNumber(std::string_view text)
{
    static const std::string kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    int32_t d = 0, tens = 0, hundreds = 0, thousands = 0, tenThousands = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Step by character so an ASCII byte never shifts the pairs.
        std::size_t w = TextCodec::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        std::string_view ch = text.substr(i, w);
        i += w;
        if (ch == "万") {
            tenThousands = d;
            d = 0;
        } else if (ch == "千") {
            thousands = d;
            d = 0;
        } else if (ch == "百") {
            hundreds = d;
            d = 0;
        } else if (ch == "十") {
            // A ten with no digit before it counts as one ten, so 十五 is 15; the other units take 0
            // there.
            tens = d == 0 ? 1 : d;
            d = 0;
        } else {
            for (int32_t v = 0; v < 10; ++v)
                if (ch == kDigits[v])
                    d = v;
        }
    }
    return d + 10 * tens + 100 * hundreds + 1000 * thousands + 10000 * tenThousands;
}

}  // namespace pellor

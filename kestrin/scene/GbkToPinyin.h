#pragma once
#include <string>
#include <string_view>

namespace kestrin {

// Chinese characters of a GBK asset name turned into their toneless pinyin;
// ASCII is kept, symbols are dropped. The text ends at its first NUL.
std::string GbkToPinyin(std::string_view text);
// File name of a building piece or picture: pinyin, ".tga" as ".png", "---" removed.
std::string ConvertAssetName(std::string_view text);

}  // namespace kestrin

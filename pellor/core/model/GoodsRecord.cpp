#include "pellor/core/model/GoodsRecord.h"

#include "pellor/core/model/TextFormat.h"

namespace pellor {

std::atomic<int32_t> ShopTotalRows{0};
std::atomic<int32_t> ShopState{0};

GoodsRecord::GoodsRecord(const ServerRecord& source)
{
    GoodsRecord::SetText(source.Text);
}

GoodsRecord::~GoodsRecord() = default;

int GoodsRecord::SetText(const std::string& text)
{
    Text = text;
    switch (ParseKind()) {
    case 37: ReadShopRow(); break;
    case 27: ReadTalkItem(); break;
    default: break;
    }
    return Kind;
}

void GoodsRecord::ReadShopRow()
{
    GoodsId = GetInt("good");
    GoodsName = GetValue("name");
    GoodsAmount = GetInt("amount");
    Price = GetInt64("value");
    // The first page reports the total; it holds until the buyer resets it.
    int32_t none = 0;
    ShopTotalRows.compare_exchange_strong(none, GetInt("R"));
    ShopState = GetInt("st");
}

void GoodsRecord::ReadTalkItem()
{
    const std::string c = GetValue("c");
    GoodsId = c.size() > 8 ? ToInt(std::string_view(c).substr(8)) : 0;
    // "name ：price": a blank and a full-width colon.
    static const std::string separator = " ：";
    const std::string s = GetValue("s");
    const std::size_t p = s.find(separator);
    if (p == std::string::npos) {
        // The server's own rule: no separator reads the price from the
        // third byte on, as if the separator stood before the value.
        GoodsName.clear();
        Price = s.size() > 2 ? ToInt64(std::string_view(s).substr(2)) : 0;
    } else {
        GoodsName = s.substr(0, p);
        Price = ToInt64(std::string_view(s).substr(p + separator.size()));
    }
    GoodsAmount = 1;
}

std::string GoodsRecord::FormatLine() const
{
    return FormatText("%-18s%-9lld%d", GoodsName.c_str(), static_cast<long long>(Price), GoodsAmount);
}

std::string GoodsRecord::FormatCount() const
{
    return FormatText("%d", GoodsId);
}

}  // namespace pellor

#pragma once
// One goods row of a shop page (kind 37) or one priced talk item (kind 27).
#include "pellor/core/model/ServerRecord.h"

#include <atomic>

namespace pellor {

// Shop paging state shared with the dispatcher and the buying worker, which
// runs on its own thread.
extern std::atomic<int32_t> ShopTotalRows;
extern std::atomic<int32_t> ShopState;

class GoodsRecord : public ServerRecord {
public:
    int32_t GoodsId = 0;
    std::string GoodsName;
    int32_t GoodsAmount = 0;
    int64_t Price = 0;

    GoodsRecord() = default;
    explicit GoodsRecord(const ServerRecord& source);
    ~GoodsRecord() override;

    int SetText(const std::string& text) override;
    std::string FormatLine() const;
    std::string FormatCount() const;

private:
    void ReadShopRow();
    void ReadTalkItem();
};

}  // namespace pellor

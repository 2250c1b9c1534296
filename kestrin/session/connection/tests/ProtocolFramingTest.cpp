/*
 * Checks how RecordFramer cuts a byte stream into records at tabs, however the bytes are spread
 * over receives. Each row of Cases passes its receives in order to one framer and compares what
 * the callback got with the expected records. The framer carries an unfinished record and an
 * overflow state from one Feed to the next, and Reset clears both.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrin/session/connection/RecordFramer.h"

namespace kestrin {

namespace {

struct FramingCase {
    const char* name;
    std::vector<std::string> receives;
    std::vector<std::string> records;
};

void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

std::string Bytes(std::size_t n, char c) { return std::string(n, c); }

std::vector<FramingCase> Cases()
{
    const std::string r4095 = Bytes(4095, 'x');
    const std::string r4096 = Bytes(4096, 'y');
    // A record of 4095 bytes is the longest delivered. From 4096 on, everything up to the record's
    // own tab is dropped, so "tail" vanishes too and "&next=1" is the first to arrive. A NUL as
    // first byte discards that record, but a later NUL is data; the explicit lengths, 10, 6 and 5,
    // keep these NULs in the strings.
    return {
        {"OneRecord", {"&C=19\t"}, {"&C=19"}},
        {"TwoTabsGiveNoEmptyRecord", {"&a=1\t\t&b=2\t"}, {"&a=1", "&b=2"}},
        {"LeadingTabs", {"\t\t\t&a=1\t"}, {"&a=1"}},
        {"SeveralInOneReceiveInOrder", {"&a=1\t&b=2\t&c=3\t"}, {"&a=1", "&b=2", "&c=3"}},
        {"SplitOverReceives", {"&C=", "1", "9&M=hi", "\t"}, {"&C=19&M=hi"}},
        {"TabInItsOwnReceive", {"&a=1", "\t", "&b=2", "\t"}, {"&a=1", "&b=2"}},
        {"UnfinishedRecordStays", {"&a=1\t&b="}, {"&a=1"}},
        {"FirstByteNulIsSkipped", {std::string("\0abc\t&a=1\t", 10)}, {"&a=1"}},
        {"NulInsideIsKept", {std::string("&a=\0b\t", 6)}, {std::string("&a=\0b", 5)}},
        {"Exactly4095Delivered", {r4095 + "\t"}, {r4095}},
        {"Exactly4095Split", {r4095.substr(0, 1000), r4095.substr(1000) + "\t"}, {r4095}},
        {"4096DroppedUpToItsTab", {r4096 + "tail\t&next=1\t"}, {"&next=1"}},
        {"4096DroppedAcrossReceives",
         {r4096.substr(0, 4000), r4096.substr(4000), "more", "\t&next=1\t"},
         {"&next=1"}},
        {"4096ReachedExactlyAtReceiveEnd", {r4096, "\t&n=1\t"}, {"&n=1"}},
        {"OverlongThenShort", {Bytes(9000, 'z') + "\t" + r4095 + "\t"}, {r4095}},
    };
}

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, DeliversCompleteRecordsInOrder)
{
    RecordFramer framer;
    framer.Reset();
    std::vector<std::string> got;
    // The record comes as pointer and length; building the string from both keeps a NUL inside it.
    for (const std::string& r : GetParam().receives)
        framer.Feed(r.data(), r.size(), [&](const char* rec, int n) { got.emplace_back(rec, n); });
    // Stops on a wrong count, so the loop cannot index past the expected records.
    ASSERT_EQ(got.size(), GetParam().records.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], GetParam().records[i]) << "record " << i;
}

INSTANTIATE_TEST_SUITE_P(Protocol, Framing, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolFraming, ResetDropsAnUnfinishedRecordAndTheOverflow)
{
    RecordFramer framer;
    framer.Reset();
    std::vector<std::string> got;
    auto sink = [&](const char* rec, int n) { got.emplace_back(rec, n); };
    std::string partial = "&old=1";
    framer.Feed(partial.data(), partial.size(), sink);
    // Without this Reset the sink would receive "&old=1&new=1" as one record.
    framer.Reset();
    std::string next = "&new=1\t";
    framer.Feed(next.data(), next.size(), sink);
    // 5000 bytes without a tab exceed the limit and leave the framer dropping input. If the next
    // Reset did not end that, the following "&new=1" would be dropped as the tail of this record
    // and only one record would have arrived.
    std::string over = Bytes(5000, 'q');
    framer.Feed(over.data(), over.size(), sink);
    EXPECT_TRUE(framer.Overflow());
    framer.Reset();
    framer.Feed(next.data(), next.size(), sink);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "&new=1");
    EXPECT_EQ(got[1], "&new=1");
}

} // namespace

}  // namespace kestrin

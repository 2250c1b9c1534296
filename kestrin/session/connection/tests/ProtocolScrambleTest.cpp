/*
 * Checks the scrambling against pairs of input and output from a data file, then tests single
 * properties of LineScrambler. Scrambling works in place on NUL-terminated text and undoes itself,
 * so a second call with the same key and mode gives the input back, apart from tabs in the
 * standard mode.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/connection/LineScrambler.h"

namespace kestrin {

namespace {

struct Vector {
    int mode;
    std::string input;
    std::string output;
};

// Two digits make one byte: "4a09" gives 0x4A and 0x09. A single digit left at the end is ignored.
std::string FromHex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Each line holds the mode, the input and the output, the last two in hex; empty lines and those
// starting with # are skipped. A file that cannot be opened gives an empty list, which the test
// reports as a failure.
std::vector<Vector> LoadVectors()
{
    std::string path = std::string(CONNECTION_TEST_DATA) + "/scramble_vectors.txt";
    std::ifstream in(path);
    std::vector<Vector> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Vector v;
        std::string a, b;
        fields >> v.mode >> a >> b;
        v.input = FromHex(a);
        v.output = FromHex(b);
        out.push_back(v);
    }
    return out;
}

} // namespace

TEST(ProtocolScramble, MatchesTheIndependentVectorsInBothModes)
{
    std::vector<Vector> vectors = LoadVectors();
    ASSERT_FALSE(vectors.empty()) << "no vectors in " CONNECTION_TEST_DATA;
    GameConnection c;
    c.SetProtocolKey(ProtocolKey::Default());
    // Indexed by the mode, so the file may use only 0 and 1. The check after the loop fails if
    // either mode has no vector.
    bool seen[2] = {};
    for (const Vector& v : vectors) {
        SCOPED_TRACE(testing::Message() << "mode " << v.mode << ", input of " << v.input.size() << " bytes");
        seen[v.mode] = true;
        std::string buf = v.input;
        c.SetScrambleMode(v.mode);
        c.Scramble(buf.data());
        EXPECT_EQ(buf, v.output) << "mode " << v.mode << ", input of " << v.input.size() << " bytes";
        // Descrambling is the same routine; a TAB never occurs inside a
        // record or line, and the standard mode need not give it back.
        if (v.mode == 1 || v.input.find('\t') == std::string::npos) {
            c.Scramble(buf.data());
            EXPECT_EQ(buf, v.input) << "mode " << v.mode << " round trip";
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

// Graphic must leave a run of tabs as it is, while Standard must change at least one of them.
TEST(ProtocolScramble, ModesDifferOnlyInKeyAndTab)
{
    LineScrambler s(ProtocolKey::Default());
    std::string tab = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    std::string g = tab;
    s.Graphic(g.data());
    EXPECT_EQ(g, tab);
    std::string st = tab;
    s.Standard(st.data());
    EXPECT_NE(st, tab);
}

TEST(ProtocolScramble, WorksOnlyUpToTheNul)
{
    LineScrambler s(ProtocolKey::Default());
    char buf[] = "abc\0xyz";
    // The count returned is the number of bytes before the NUL, here 3. The bytes behind it,
    // starting at offset 4, must stay untouched.
    EXPECT_EQ(s.Standard(buf), 3u);
    EXPECT_EQ(std::string(buf + 4, 3), "xyz");
}

}  // namespace kestrin

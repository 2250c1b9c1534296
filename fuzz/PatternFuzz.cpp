// Trigger, capture and filter patterns compiled from script text and run
// over a line; the line also read as a Chinese number. Input: the pattern,
// a line feed, the text.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "pellor/patterns/CapturePattern.h"
#include "pellor/patterns/FilterPattern.h"
#include "pellor/patterns/ParseChineseNumber.h"
#include "pellor/patterns/Regex.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace pellor;

// One pattern is put through three users: the plain regex under both anchors, the capture pattern
// and the filter pattern. Each is compiled first and matched only if that gave a compiled form, so
// a refused pattern is a normal outcome. Only the plain search has its result checked; the other
// calls are made just to run their code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::string pattern = in.TakeUntil('\n');
    const std::string text = in.Rest();

    for (Regex::Anchor anchor : {Regex::Anchor::Anywhere, Regex::Anchor::AtStart}) {
        RegexHandle re = Regex::Compile(pattern, anchor, Regex::Use::Once);
        if (!re)
            continue;
        re->MatchesAtStart(text);
        Regex::Match m;
        if (re->Search(text, m)) {
            // When the count is not positive, every pair the match can hold is checked instead.
            const int pairs = m.count > 0 ? m.count : Regex::Match::kPairs;
            for (int i = 0; i < pairs; ++i) {
                const int from = m.ovector[2 * i], to = m.ovector[2 * i + 1];
                // A start of -1 marks a group without a match. Otherwise the end may equal the
                // text size: in a 5-byte text, 2 to 5 passes and 2 to 6 fails.
                FuzzCheck(from == -1 || (from >= 0 && to >= from && to <= static_cast<int>(text.size())),
                          "a group lies inside the text");
            }
            std::string group;
            re->NamedGroup(text, m, "n", group);
        }
    }
    Regex::EscapeGbkTrailBytes(pattern);

    CapturePattern capture(pattern);
    // The text doubles as the capture's commands, so the input controls both of its parts.
    capture.SetCommands(text);
    capture.Compile("name", "id", "tie");
    if (capture.Compiled) {
        Regex::Match m;
        if (capture.Compiled->Search(text, m)) {
            std::string value;
            for (const std::string& name : capture.VarNames)
                capture.Compiled->NamedGroup(text, m, name.c_str(), value);
        }
    }
    FilterPattern filter(pattern);
    filter.Compile("name", "id", "tie");
    if (filter.Compiled)
        filter.Compiled->MatchesAtStart(text);

    ParseChineseNumber(text);
    ParseChineseNumber(pattern);
    return 0;
}

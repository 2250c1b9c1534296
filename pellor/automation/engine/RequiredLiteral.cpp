#include "pellor/automation/engine/RequiredLiteral.h"

#include "pellor/patterns/Regex.h"
#include "pellor/automation/engine/PatternSyntax.h"

#include <algorithm>
#include <vector>

namespace pellor {

namespace {

constexpr int kMaxCopies = 16;

// Runs of bytes in the order every match holds them; a run ends wherever
// the match may put something else in between.
class Runs {
public:
    void Walk(const PatternSyntax::Sequence& seq)
    {
        using Item = PatternSyntax::Item;
        for (const Item& it : seq.items) {
            if (it.kind == Item::Assertion)
                continue; // zero width: the bytes on both sides stay adjacent
            if (it.min == 0) {
                End();
                continue;
            }
            if (it.kind == Item::Byte) {
                const int copies = std::min(it.min, kMaxCopies);
                run_.append(static_cast<std::size_t>(copies), static_cast<char>(it.byte));
                if (it.max != it.min || copies != it.min)
                    End();
            } else if (it.kind == Item::Group && it.branches.size() == 1) {
                Walk(it.branches[0]); // the first time through: what follows need not be adjacent
                if (it.min != 1 || it.max != 1)
                    End();
            } else {
                End();
            }
        }
    }
    void End()
    {
        if (open_)
            prefix_ = run_;
        open_ = false;
        if (run_.size() > longest_.size())
            longest_ = run_;
        run_.clear();
    }
    const std::string& Prefix() const { return prefix_; }
    const std::string& Longest() const { return longest_; }

private:
    std::string run_, prefix_, longest_;
    bool open_ = true;
};

} // namespace

RequiredLiteral RequiredLiteral::Of(std::string_view pattern)
{
    const std::optional<PatternSyntax> syntax = PatternSyntax::Parse(Regex::EscapeGbkTrailBytes(pattern));
    if (!syntax)
        return {};
    RequiredLiteral out;
    out.known = true;
    if (syntax->Branches().size() != 1)
        return out;
    Runs runs;
    runs.Walk(syntax->Branches()[0]);
    runs.End();
    out.prefix = runs.Prefix();
    out.longest = runs.Longest();
    return out;
}

}  // namespace pellor

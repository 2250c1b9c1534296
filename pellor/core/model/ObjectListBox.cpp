/*
 * Holds the rows of an object list in two parallel vectors, texts and id pairs, and repeats each
 * change in a list widget if there is one. One index means the same row in both vectors and in the
 * widget, so a change has to reach all of them. While frozen, rows are added, changed and removed
 * in the vectors alone, and Rebuild refills the widget afterwards. Searches read just the vectors,
 * so they work the same frozen or without a widget.
 */
#include "pellor/core/model/ObjectListBox.h"

#include "pellor/core/model/ListControl.h"
#include "pellor/core/model/PatternMatcher.h"
#include "pellor/core/model/ServerRecord.h"
#include "pellor/core/model/WrappingArithmetic.h"

#include <algorithm>

namespace pellor {

ObjectListBox::ObjectListBox(const PatternMatcher& matcher, ListControl* control)
    : Matcher(matcher), Control(control)
{
}

// First takes the lower 32 bits and Second the upper ones: 4294967301 becomes 5 and 1. Going
// through unsigned types keeps the bits of negative ids intact.
RowPair ObjectListBox::SplitId(int64_t id)
{
    const uint64_t bits = static_cast<uint64_t>(id);
    return {static_cast<int32_t>(static_cast<uint32_t>(bits)), static_cast<int32_t>(static_cast<uint32_t>(bits >> 32))};
}

int64_t ObjectListBox::JoinId(RowPair pair)
{
    // The inner casts to uint32_t prevent sign extension; otherwise a First of -1 would fill the
    // upper half with ones and wipe out Second.
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(pair.Second)) << 32)
                          | static_cast<uint32_t>(pair.First);
    return static_cast<int64_t>(bits);
}

// Freezing empties the widget but keeps the rows. Thawing does not bring them back on screen; that
// takes a call to Rebuild.
void ObjectListBox::SetFrozen(bool frozen)
{
    Frozen = frozen;
    if (frozen && Control)
        Control->ResetContent();
}

int ObjectListBox::AddRow(const std::string& text, int32_t first, int32_t second)
{
    const int index = GetCount();
    if (!Frozen && Control)
        Control->AddString(text);
    RowTexts.push_back(text);
    RowData.push_back({first, second});
    return index;
}

int ObjectListBox::InsertRow(int index, const std::string& text, int32_t first, int32_t second)
{
    if (index < 0)
        return -1;
    int result = index;
    if (!Frozen) {
        // Without a widget the answer is the one a list control would give.
        result = Control ? Control->InsertString(index, text) : (index <= GetCount() ? index : -1);
        // Leaving before the vectors are touched keeps them level with a widget that refused the
        // row.
        if (result == -1)
            return -1;
    }
    const std::size_t at = static_cast<std::size_t>(index);
    if (at < RowTexts.size())
        RowTexts.insert(RowTexts.begin() + index, text);
    else {
        // An index equal to the row count simply appends. While frozen a larger one is accepted
        // too, and the gap is filled with empty rows: index 5 in a list of two rows makes six,
        // with rows 2 to 4 empty.
        RowTexts.resize(at + 1);
        RowTexts[at] = text;
    }
    if (at < RowData.size())
        RowData.insert(RowData.begin() + index, RowPair{first, second});
    else {
        RowData.resize(at + 1);
        RowData[at] = {first, second};
    }
    return result;
}

int ObjectListBox::DeleteRow(int index)
{
    if (!InRange(index))
        return -1;
    if (!Frozen && Control)
        Control->DeleteString(index);
    RowTexts.erase(RowTexts.begin() + index);
    RowData.erase(RowData.begin() + index);
    return GetCount();
}

void ObjectListBox::ReplaceRow(int index, const std::string& text, int32_t first, int32_t second)
{
    if (!InRange(index))
        return;
    if (!Frozen && Control) {
        Control->DeleteString(index);
        if (Control->InsertString(index, text) == -1)
            return;
    }
    RowTexts[index] = text;
    // A pair of two zeros means that the row keeps the pair it has.
    if (first != 0 || second != 0)
        RowData[index] = {first, second};
}

// Searches from the bottom and replaces one row, so with duplicate ids the last one changes,
// whereas FindRowOfPair reports the first. An id without a row changes nothing.
void ObjectListBox::ReplaceRowOfObject(int64_t id, const std::string& text)
{
    const RowPair key = SplitId(id);
    for (int row = GetCount() - 1; row >= 0; --row) {
        if (RowData[row] != key)
            continue;
        if (!Frozen && Control) {
            Control->DeleteString(row);
            Control->InsertString(row, text);
        }
        RowTexts[row] = text;
        return;
    }
}

void ObjectListBox::Clear()
{
    RowTexts.clear();
    RowData.clear();
    if (Control)
        Control->ResetContent();
}

// Gives just the lower half of the id; ids beyond 32 bits need GetRowId.
int ObjectListBox::GetRowObject(int index) const
{
    return InRange(index) ? RowData[index].First : -1;
}

int64_t ObjectListBox::GetRowId(int index) const
{
    return InRange(index) ? JoinId(RowData[index]) : 0;
}

std::string ObjectListBox::GetRowText(int index) const
{
    return InRange(index) ? RowTexts[index] : std::string();
}

void ObjectListBox::Rebuild()
{
    if (Frozen || !Control)
        return;
    Control->ResetContent();
    // Drawing is off during the refill, so the widget is painted once at the end and not for every
    // row.
    Control->SetRedraw(false);
    for (const std::string& text : RowTexts)
        Control->AddString(text);
    Control->SetRedraw(true);
    Control->InvalidateAll();
}

// There is no range check, so callers must pass a row below GetCount.
bool ObjectListBox::Matches(int row, const std::string& pattern) const
{
    return Matcher.MatchAtStart(RowTexts[row], pattern);
}

int ObjectListBox::FindRow(const std::string& pattern, const int& start) const
{
    for (int row = std::max(start, 0); row < GetCount(); ++row)
        if (Matches(row, pattern))
            return row;
    return -1;
}

// The order of the patterns outranks the order of the rows: with rows a, b and patterns b, a the
// answer is row 1, although a matches row 0.
int ObjectListBox::FindAnyForward(const std::vector<std::string>& patterns, const int& start) const
{
    for (const std::string& pattern : patterns) {
        const int row = FindRow(pattern, start);
        if (row != -1)
            return row;
    }
    return -1;
}

// Include patterns are tried in order over the whole list, and a row that also matches an exclude
// pattern is passed over while the search goes on.
int ObjectListBox::FindAnyExcept(const std::vector<std::string>& include,
                                 const std::vector<std::string>& exclude) const
{
    for (const std::string& pattern : include) {
        for (int row = 0; row < GetCount(); ++row) {
            if (!Matches(row, pattern))
                continue;
            const bool excluded = std::any_of(exclude.begin(), exclude.end(),
                                              [&](const std::string& x) { return Matches(row, x); });
            if (!excluded)
                return row;
        }
    }
    return -1;
}

// Here the row order comes first: the lowest row on the list that matches one of the patterns
// wins, and start is the topmost row looked at.
int ObjectListBox::FindAnyBackward(const std::vector<std::string>& patterns, const int& start) const
{
    for (int row = GetCount() - 1; row >= std::max(start, 0); --row)
        for (const std::string& pattern : patterns)
            if (Matches(row, pattern))
                return row;
    return -1;
}

// Adds up the amounts of matching rows, by plain substring or by pattern. GameObject::AmountName
// writes the prefix for amounts above 1, so a row without it counts as 1: a row of three and a
// plain row give 4.
int32_t ObjectListBox::CountAmount(const std::string& pattern, const int& start) const
{
    static const std::string amountPrefix = "数量";
    int64_t total = 0;
    for (int row = std::max(start, 0); row < GetCount(); ++row) {
        const std::string& text = RowTexts[row];
        if (text.find(pattern) == std::string::npos && !Matches(row, pattern))
            continue;
        const int64_t amount = text.compare(0, amountPrefix.size(), amountPrefix) == 0
                                   ? ServerRecord::ToInt64(std::string_view(text).substr(amountPrefix.size()))
                                   : 1;
        total = WrappingAdd(total, amount);
    }
    // The sum is kept in 64 bits and cut to its lower 32 here.
    return static_cast<int32_t>(total);
}

int ObjectListBox::FindRowOfPair(RowPair pair) const
{
    const auto it = std::find(RowData.begin(), RowData.end(), pair);
    return it == RowData.end() ? -1 : static_cast<int>(it - RowData.begin());
}

int ObjectListBox::FindLastContaining(const std::string& text) const
{
    for (int row = GetCount() - 1; row >= 0; --row)
        if (RowTexts[row].find(text) != std::string::npos)
            return row;
    return -1;
}

// Team 0 has a fixed row, and the other two known teams go two rows below the last row holding
// their header, or to row 1 when there is none. Other team numbers give -1, which InsertRow
// rejects.
int ObjectListBox::TeamInsertPos(int team) const
{
    const char* header = nullptr;
    switch (team) {
    case 0: return 5;
    case 1: header = "战队 1"; break;
    case -1: header = "其他："; break;
    default: return -1;
    }
    const int row = FindLastContaining(header);
    return row == -1 ? 1 : row + 2;
}

int ObjectListBox::GetCurSel() const
{
    return Control ? Control->GetCurSel() : -1;
}

}  // namespace pellor

#pragma once
// The rows of an object list (exits, scene, fight list, carried items, sheet,
// skills) with two 32-bit data values per row. The rows live here; a widget
// implementing ListControl shows them and can be left untouched while frozen.
#include <cstdint>
#include <string>
#include <vector>

namespace pellor {

class ListControl;
class PatternMatcher;

struct RowPair {
    int32_t First = 0;
    int32_t Second = 0;
    bool operator==(const RowPair&) const = default;
};

class ObjectListBox {
public:
    std::vector<std::string> RowTexts;
    std::vector<RowPair> RowData;
    bool Frozen = false;

    explicit ObjectListBox(const PatternMatcher& matcher, ListControl* control = nullptr);

    // Object ids are kept as low half (first) and high half (second).
    static RowPair SplitId(int64_t id);
    static int64_t JoinId(RowPair pair);

    void AttachControl(ListControl* control) { Control = control; }

    void SetFrozen(bool frozen);
    int GetCount() const { return static_cast<int>(RowTexts.size()); }
    int AddRow(const std::string& text, int32_t first, int32_t second);
    int InsertRow(int index, const std::string& text, int32_t first, int32_t second);
    int DeleteRow(int index);
    void ReplaceRow(int index, const std::string& text, int32_t first, int32_t second);
    void ReplaceRowOfObject(int64_t id, const std::string& text);
    void Clear();
    int GetRowObject(int index) const;
    // The object id a row carries; 0 for headers and for an index outside the rows.
    int64_t GetRowId(int index) const;
    std::string GetRowText(int index) const;
    void Rebuild();

    int FindRow(const std::string& pattern, const int& start) const;
    int FindAnyForward(const std::vector<std::string>& patterns, const int& start) const;
    int FindAnyExcept(const std::vector<std::string>& include, const std::vector<std::string>& exclude) const;
    int FindAnyBackward(const std::vector<std::string>& patterns, const int& start) const;
    int32_t CountAmount(const std::string& pattern, const int& start) const;
    int FindRowOfPair(RowPair pair) const;
    int FindLastContaining(const std::string& text) const;
    int TeamInsertPos(int team) const;
    int GetCurSel() const;

private:
    bool Matches(int row, const std::string& pattern) const;
    bool InRange(int index) const { return index >= 0 && index < GetCount(); }

    const PatternMatcher& Matcher;
    ListControl* Control;
};

}  // namespace pellor

#pragma once
// What ObjectListBox asks of the list widget that shows its rows. The widget
// keeps its items unsorted, so its row numbers are the model's.
#include <string>

namespace pellor {

class ListControl {
public:
    virtual ~ListControl() = default;
    virtual void ResetContent() = 0;
    virtual void AddString(const std::string& text) = 0;
    // The index of the new item, or -1 when index is past the last item + 1.
    virtual int InsertString(int index, const std::string& text) = 0;
    virtual void DeleteString(int index) = 0;
    virtual void SetRedraw(bool on) = 0;
    virtual void InvalidateAll() = 0;
    // The selected row, or -1.
    virtual int GetCurSel() const = 0;
};

}  // namespace pellor

/*
 * Gives each placed object's id a cell and records the cell number in the object, so the two have
 * to change together.
 */
#include "kestrin/shell/InventoryGrid.h"

#include "kestrin/session/model/PropertySet.h"

namespace kestrin {

namespace {
constexpr const char* kCellKey = "map/bx";
}

void InventoryGrid::Place(int32_t cell, PropertySet& object)
{
    const int32_t id = object.GetInt("object");
    const int32_t old = object.GetLocalInt(kCellKey);
    // The recorded number may be out of date, so the cell is emptied only if it still holds this
    // id.
    if (old >= 0 && old < kCells && cells_[static_cast<std::size_t>(old)] == id)
        cells_[static_cast<std::size_t>(old)] = 0;
    // With cells 0 and 1 taken, cell -5 becomes 0, which is occupied, and the search ends at 2.
    if (cell < 0 || cell >= kCells)
        cell = 0;
    if (cells_[static_cast<std::size_t>(cell)] != 0) {
        cell = -1;
        for (int32_t i = 0; i < kCells && cell < 0; ++i)
            if (cells_[static_cast<std::size_t>(i)] == 0)
                cell = i;
        if (cell < 0)
            return;
    }
    cells_[static_cast<std::size_t>(cell)] = id;
    object.SetLocalInt(kCellKey, cell);
}

void InventoryGrid::Remove(PropertySet& object)
{
    const int32_t id = object.GetInt("object");
    for (int32_t& c : cells_)
        if (c == id) {
            c = 0;
            // 0 is also a real cell number, which is why Place compares the id before it trusts
            // the record.
            object.SetLocalInt(kCellKey, 0);
            return;
        }
}

int32_t InventoryGrid::At(int32_t cell) const
{
    return cell >= 0 && cell < kCells ? cells_[static_cast<std::size_t>(cell)] : 0;
}

}  // namespace kestrin

#pragma once

#include <optional>

// The page arithmetic of the recipient grids' mouse wheel: where the current row and the
// first row on screen go for a turn, or nothing when the grid scrolls by itself. Divisions
// truncate toward zero, as the grids always counted their pages.
namespace GridWheel {

struct Move
{
    int top;
    int row;
};

std::optional<Move> Down(int top, int row, int rowCount, int page);
std::optional<Move> Up(int top, int row, int page);

} // namespace GridWheel

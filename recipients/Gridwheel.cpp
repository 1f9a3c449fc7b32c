/*
 * Page arithmetic by integer division for the grid's mouse wheel.
 */
#include "recipients/Gridwheel.h"

#include <algorithm>

namespace GridWheel {

std::optional<Move> Down(int top, int row, int rowCount, int page)
{
    // With page 10 and top 1, row 5 gives no move, while row 10 moves both to 11.
    if ((top - 1) / page + 1 == row / page + 1 || row + 1 >= rowCount)
        return std::nullopt;
    return Move{row + 1, row + 1};
}

std::optional<Move> Up(int top, int row, int page)
{
    if ((top - 1) / page + 1 == (row - 2) / page + 1 || row - 1 <= 1)
        return std::nullopt;
    return Move{std::max(row - page, 0), row - 1};
}

} // namespace GridWheel

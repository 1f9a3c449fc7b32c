#pragma once

#include "xlsxreader/Limits.h"

#include <cstdint>

namespace xlsx
{
// What one workbook has taken so far, against the caps its file's size allows. Small enough to
// copy: a reader that tries a row one way and then reads it another puts it back.
class Budget
{
public:
    explicit Budget(std::uint64_t fileBytes)
        : maxCells_(tabulon_limits::Allowance(tabulon_limits::kCellsFloor,
                                              tabulon_limits::kCellsPerFileByte, fileBytes)),
          maxTextUnits_(tabulon_limits::Allowance(tabulon_limits::kTextUnitsFloor,
                                                  tabulon_limits::kTextUnitsPerFileByte, fileBytes))
    {
    }
    bool AddRows(std::uint64_t n) { return Add(rows_, n, tabulon_limits::kMaxRows); }
    bool AddCells(std::uint64_t n) { return Add(cells_, n, maxCells_); }
    bool AddText(std::uint64_t n) { return Add(textUnits_, n, maxTextUnits_); }
    std::uint64_t MaxTextUnits() const { return maxTextUnits_; }

private:
    static bool Add(std::uint64_t& used, std::uint64_t n, std::uint64_t cap)
    {
        if (n > cap - used)
            return tabulon_limits::Refuse();
        used += n;
        return true;
    }
    std::uint64_t maxCells_;
    std::uint64_t maxTextUnits_;
    std::uint64_t rows_ = 0;
    std::uint64_t cells_ = 0;
    std::uint64_t textUnits_ = 0;
};
} // namespace xlsx

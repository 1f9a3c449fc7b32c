#pragma once

// The main window's recipient tabs. The numbers are the tabs' tags: the window's tab
// pictures carry them and the balance and the send flow choose by them.
enum class SendTab {
    None = 0,
    Address = 1,    // recipients typed, from the address book or imported into the grid
    ExcelMerge = 2, // a workbook whose columns fill each recipient's message
    ExcelPaste = 3, // recipients pasted from the clipboard
};

// A tab picture's tag as a tab; None for any other number.
inline SendTab SendTabFromTag(int tag)
{
    return tag >= 1 && tag <= 3 ? static_cast<SendTab>(tag) : SendTab::None;
}

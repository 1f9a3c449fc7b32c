#pragma once

// The texts of string items: a shared string ("si") or an inline string ("is") is the text of
// its "t" children and of the "t" children of its runs ("r"), joined in document order.

#include "xlsxreader/TextBuffer.h"
#include "xlsxreader/XmlScanner.h"

#include <string>
#include <string_view>

namespace xlsx
{
// Appends the text directly inside the element just started (nested elements skipped).
template <typename Out, typename AppendFn>
bool ReadDirectText(XmlScanner& x, Out& out, AppendFn append)
{
    using Token = XmlScanner::Token;
    for (;;)
    {
        switch (x.Next())
        {
        case Token::Text:
            append(out);
            break;
        case Token::Start:
            if (!x.SkipElement())
                return false;
            break;
        case Token::End:
            return true;
        default:
            return false;
        }
    }
}

// The item whose start tag the scanner has just handed out, appended to `out`.
bool ReadStringItem(XmlScanner& x, TextBuffer& out, std::string& scratch);

// The same from bytes, `p` just after the item's start tag (a ">", not "/>"), `name` the item's
// element: when it holds only "t" children and simple elements (no runs), appends its text,
// steps `p` past its end tag and answers true. Otherwise false; `out` may then hold part of it.
bool ReadPlainStringItem(const char*& p, const char* end, std::string_view name, TextBuffer& out,
                         std::string& scratch);

// Text as it stands between tags, decoded when `decode` says it holds references or carriage
// returns, appended as UTF-16.
void AppendMarkupText(std::string_view text, bool decode, TextBuffer& out, std::string& scratch);
} // namespace xlsx

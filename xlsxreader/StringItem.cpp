#include "xlsxreader/StringItem.h"

#include "xlsxreader/PlainMarkup.h"

namespace xlsx
{
using Token = XmlScanner::Token;

bool ReadStringItem(XmlScanner& x, TextBuffer& out, std::string& scratch)
{
    const std::size_t depth = x.Depth();
    auto appendText = [&](TextBuffer& o) { x.AppendTextUtf16(o, scratch); };
    for (;;)
    {
        switch (x.Next())
        {
        case Token::Start:
            // A "t" of the item (depth + 1) or of one of its runs (depth + 2: nothing else is
            // stepped into).
            if (x.Name() == "t")
            {
                if (!ReadDirectText(x, out, appendText))
                    return false;
            }
            else if (x.Depth() == depth + 1 && x.Name() == "r")
                break; // step into the run: its "t" child comes next at depth + 2
            else if (!x.SkipElement())
                return false;
            break;
        case Token::End:
            if (x.Depth() == depth)
                return true;
            break;
        case Token::Text:
            break;
        default:
            return false;
        }
    }
}

void AppendMarkupText(std::string_view text, bool decode, TextBuffer& out, std::string& scratch)
{
    if (!decode)
    {
        AppendUtf8AsUtf16(text, out);
        return;
    }
    scratch.clear();
    AppendXmlDecoded(text, scratch);
    AppendUtf8AsUtf16(scratch, out);
}

bool ReadPlainStringItem(const char*& p, const char* end, std::string_view name, TextBuffer& out,
                         std::string& scratch)
{
    using namespace plain;
    const char* q = p;
    std::string_view text;
    bool decode;
    for (;;)
    {
        if (!ReadText(q, end, text, decode)) // text between the children counts for nothing
            return false;
        if (ReadEndTag(q, end, name))
        {
            p = q;
            return true;
        }
        if (!AtSomeStartTag(q, end))
            return false;
        if (AtStartTag(q, end, "t"))
        {
            q += 2;
            const TagEnd tag = ReadAttributes(q, end, nullptr);
            if (tag == TagEnd::NotPlain)
                return false;
            if (tag == TagEnd::Open)
            {
                if (!ReadText(q, end, text, decode) || !ReadEndTag(q, end, "t"))
                    return false;
                AppendMarkupText(text, decode, out, scratch);
            }
        }
        else if (AtStartTag(q, end, "r") || !SkipTextElement(q, end))
            return false; // runs, and elements holding more than text, are the scanner's
    }
}
} // namespace xlsx

#pragma once

// Reading plain markup straight from bytes: start tags with their attributes, end tags, texts
// and simple elements, by exactly the rules the scanner applies. Each step answers false for
// anything else (a comment, a reference to decode where it matters, bytes that end too soon, a
// mistake): the caller then leaves those bytes to the scanner, which reads them in full and
// reports what is wrong. So content read here reads the same as through the scanner.

#include "xlsxreader/XmlChars.h"

#include <cstring>
#include <string_view>

namespace xlsx::plain
{
using xml_chars::IsNameEnd;
using xml_chars::IsSpace;

// At `p` ('<'): the start tag of an element named exactly `name`.
inline bool AtStartTag(const char* p, const char* end, std::string_view name)
{
    return static_cast<std::size_t>(end - p) > name.size() + 1 &&
           std::memcmp(p + 1, name.data(), name.size()) == 0 && IsNameEnd(p[1 + name.size()]);
}

// The first "r" and "t" attributes of a cell, undecoded (a value that would need decoding is
// not plain).
struct CellAttributes
{
    std::string_view r, t;
    bool hasR = false, hasT = false;
};

enum class TagEnd
{
    Open,  // ">": content follows
    Empty, // "/>"
    NotPlain
};

// The attributes from `p` (just after the element's name) through ">" or "/>"; with `cell`, the
// first "r" and "t" are kept there. `p` moves only when they are plain.
inline TagEnd ReadAttributes(const char*& p, const char* end, CellAttributes* cell)
{
    const char* q = p;
    // The next byte into `c`, or false at the end of the bytes.
    const auto next = [&](char& c) {
        if (++q >= end)
            return false;
        c = *q;
        return true;
    };
    const auto close = [&](char c) {
        if (c == '>')
        {
            p = q + 1;
            return TagEnd::Open;
        }
        if (end - q < 2 || q[1] != '>') // "/" must end the tag
            return TagEnd::NotPlain;
        p = q + 2;
        return TagEnd::Empty;
    };
    for (;;)
    {
        if (q >= end)
            return TagEnd::NotPlain;
        char c = *q;
        if (c == '>' || c == '/')
            return close(c);
        if (!IsSpace(c)) // attributes are separated by whitespace
            return TagEnd::NotPlain;
        do
            if (!next(c))
                return TagEnd::NotPlain;
        while (IsSpace(c));
        if (c == '>' || c == '/')
            return close(c);
        // name = "value" (or 'value'), spaces allowed around "="
        const char* name = q;
        if (IsNameEnd(c) || !xml_chars::CanStartName(c))
            return TagEnd::NotPlain;
        do
            if (!next(c))
                return TagEnd::NotPlain;
        while (!IsNameEnd(c));
        const auto nameLength = static_cast<std::size_t>(q - name);
        while (IsSpace(c))
            if (!next(c))
                return TagEnd::NotPlain;
        if (c != '=')
            return TagEnd::NotPlain;
        do
            if (!next(c))
                return TagEnd::NotPlain;
        while (IsSpace(c));
        if (c != '"' && c != '\'')
            return TagEnd::NotPlain;
        const char* value = q + 1;
        bool lt = false;
        bool decode = false;
        q = xml_chars::FindQuote(value, end, c, lt, decode);
        if (q == end || lt)
            return TagEnd::NotPlain;
        const std::string_view text(value, static_cast<std::size_t>(q - value));
        ++q;
        if (!cell || nameLength != 1)
            continue;
        if (*name == 'r' && !cell->hasR)
        {
            cell->r = text;
            cell->hasR = true;
        }
        else if (*name == 't' && !cell->hasT)
        {
            cell->t = text;
            cell->hasT = true;
        }
        else
            continue;
        if (decode)
            return TagEnd::NotPlain;
    }
}

// At `p` ('<'): the end tag of `name`, stepped over.
inline bool ReadEndTag(const char*& p, const char* end, std::string_view name)
{
    const std::size_t n = name.size();
    if (static_cast<std::size_t>(end - p) < n + 3 || p[1] != '/' || std::memcmp(p + 2, name.data(), n) != 0 ||
        !IsNameEnd(p[2 + n]))
        return false;
    const char* q = p + 2 + n;
    while (q < end && IsSpace(*q))
        ++q;
    if (q >= end || *q != '>')
        return false;
    p = q + 1;
    return true;
}

// Text from `p` up to the next '<' (which must be in the bytes), stepped over.
inline bool ReadText(const char*& p, const char* end, std::string_view& text, bool& decode)
{
    decode = false;
    const char* stop = xml_chars::FindTextEnd(p, end, decode);
    if (stop == end)
        return false;
    text = std::string_view(p, static_cast<std::size_t>(stop - p));
    p = stop;
    return true;
}

// At `p` ('<'): a tag, not an end tag, a comment, a declaration or a processing instruction.
inline bool AtSomeStartTag(const char* p, const char* end)
{
    return end - p >= 2 && p[1] != '/' && p[1] != '!' && p[1] != '?';
}

// At `p` ('<' of a start tag): an element of any name holding nothing but text, stepped over.
inline bool SkipTextElement(const char*& p, const char* end)
{
    const char* q = p + 1;
    while (q < end && !IsNameEnd(*q))
        ++q;
    if (q == p + 1 || q >= end || !xml_chars::CanStartName(p[1]))
        return false;
    const std::string_view name(p + 1, static_cast<std::size_t>(q - p - 1));
    const TagEnd tag = ReadAttributes(q, end, nullptr);
    if (tag == TagEnd::NotPlain)
        return false;
    if (tag == TagEnd::Open)
    {
        std::string_view text;
        bool decode;
        if (!ReadText(q, end, text, decode) || !ReadEndTag(q, end, name))
            return false;
    }
    p = q;
    return true;
}
} // namespace xlsx::plain

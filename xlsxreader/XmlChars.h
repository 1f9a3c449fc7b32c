#pragma once

// The byte classes and searches that XML markup is read with: shared by the scanner and by the
// readers that take a run of plain rows straight from its buffer, so both read it alike.

#include <algorithm>
#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xlsx::xml_chars
{
inline constexpr unsigned char kSpace = 1;
inline constexpr unsigned char kNameEnd = 2;
inline constexpr unsigned char kValueStop = 4; // ends or marks an attribute value's bytes

inline constexpr auto kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : {' ', '\t', '\n', '\r'})
        classes[c] = kSpace | kNameEnd;
    for (unsigned char c : {'/', '>', '=', '<', '"', '\''})
        classes[c] |= kNameEnd;
    for (unsigned char c : {'"', '\'', '<', '&', '\r'})
        classes[c] |= kValueStop;
    return classes;
}();

inline bool IsSpace(char c) { return kClasses[static_cast<unsigned char>(c)] & kSpace; }

// A byte that ends a name (whitespace, '/', '>', '=', '<' or a quote).
inline bool IsNameEnd(char c) { return kClasses[static_cast<unsigned char>(c)] & kNameEnd; }

// A name may not start with a digit, '-' or '.'.
inline bool CanStartName(char c) { return !((c >= '0' && c <= '9') || c == '-' || c == '.'); }

// The first '<' from `p`, or `end` when there is none; `decode` set when a '&' or a '\r' comes
// before it (the text then needs decoding).
inline const char* FindTextEnd(const char* p, const char* end, bool& decode)
{
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lt)));
        const unsigned special = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, cr))));
        if (stop)
        {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(stop));
            decode |= (special & ((1u << at) - 1)) != 0;
            return p + at;
        }
        decode |= special != 0;
    }
#endif
    for (; p < end; ++p)
    {
        if (*p == '<')
            return p;
        decode |= *p == '&' || *p == '\r';
    }
    return end;
}

// FindQuote past the first bytes, sixteen at a time.
const char* FindQuoteFar(const char* p, const char* end, char quote, bool& lt, bool& decode);

// The closing `quote` of an attribute value from `p`, or `end`; `lt` set when a '<' comes before
// it, `decode` when a '&' or '\r' does.
inline const char* FindQuote(const char* p, const char* end, char quote, bool& lt, bool& decode)
{
    // Most values are a few bytes long: those byte by byte.
    for (int k = 0; k < 16; ++k, ++p)
    {
        if (p >= end)
            return end;
        const char c = *p;
        if (!(kClasses[static_cast<unsigned char>(c)] & kValueStop))
            continue;
        if (c == quote)
            return p;
        lt |= c == '<';
        decode |= c == '&' || c == '\r';
    }
    return FindQuoteFar(p, end, quote, lt, decode);
}
} // namespace xlsx::xml_chars

/*
 * Keeps the fixed list of edition themes and finds one by its command-line key; ByKey walks the
 * list that All builds afresh on each call.
 */
#include "resources/EditionTheme.h"

// Each brace entry fills the fields in declaration order: key, library name, shown name, wordmark,
// then the primary, deep, accent and tint colours.
QList<EditionTheme> EditionTheme::All()
{
    // The default edition keeps the blue of its main-window menu panels.
    return {
        {QStringLiteral("nimbra"), QStringLiteral("NimbraRes.dll"), QStringLiteral("님브라"),
         QStringLiteral("Nimbra"), QColor(0x1B, 0xA3, 0x9C), QColor(0x11, 0x6E, 0x69),
         QColor(0xF5, 0xB7, 0x31), QColor(0xE6, 0xF6, 0xF5)},
        {QStringLiteral("caldor"), QStringLiteral("CaldorRes.dll"), QStringLiteral("칼도르랩"),
         QStringLiteral("CaldorLab"), QColor(0x7B, 0x5B, 0xD6), QColor(0x4E, 0x35, 0x9A),
         QColor(0x2E, 0xC4, 0xB6), QColor(0xF0, 0xEC, 0xFB)},
        {QStringLiteral("tovik"), QStringLiteral("KestoRes.dll"), QStringLiteral("토빅"),
         QStringLiteral("Tovik"), QColor(0xEE, 0x84, 0x1E), QColor(0xB0, 0x5A, 0x0C),
         QColor(0x2D, 0x7F, 0xF9), QColor(0xFD, 0xF1, 0xE4)},
        {QStringLiteral("zepra"), QStringLiteral("ZepraRes.dll"), QStringLiteral("Zepra"),
         QStringLiteral("Zepra"), QColor(0xD6, 0x45, 0x5D), QColor(0x98, 0x24, 0x38),
         QColor(0x33, 0x33, 0x3D), QColor(0xFB, 0xEA, 0xED)},
        {QStringLiteral("merlo"), QStringLiteral("MERLORes.dll"), QStringLiteral("Merlo"),
         QStringLiteral("MERLO"), QColor(0x3F, 0x51, 0xB5), QColor(0x26, 0x32, 0x7A),
         QColor(0xFF, 0x6F, 0x61), QColor(0xEB, 0xEE, 0xFA)},
        {QStringLiteral("quillon"), QStringLiteral("QuillonRes.dll"), QStringLiteral("퀼론"),
         QStringLiteral("Quillon"), QColor(87, 154, 223), QColor(0x2F, 0x6C, 0xAF),
         QColor(0xFF, 0x9F, 0x1C), QColor(0xEA, 0xF2, 0xFB)},
    };
}

EditionTheme EditionTheme::ByKey(const QString& key)
{
    // A linear, case-sensitive search; if two entries shared a key, the earlier one would win.
    for (const EditionTheme& theme : All())
        if (theme.key == key)
            return theme;
    // A value-initialised theme has empty strings and invalid QColors, so callers test dllName, as
    // the generator's main does.
    return {};
}

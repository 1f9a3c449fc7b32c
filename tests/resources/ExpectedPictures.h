/*
 * Gives the picture tests the names every resource library must hold, the normal and pressed pairs
 * among them, the six edition library file names, and the path of a library in the build's bin
 * folder. ExpectedPicturePairs builds its pairs from ExpectedPictureNames, so a base added there
 * gets its pair with no further change.
 */
#pragma once

#include <QStringList>

// The 102 picture names the program asks for, spelled exactly so (misspellings included).
inline QStringList ExpectedPictureNames()
{
    // Eighteen single names: the backgrounds, BTN_LOGIN, and the add-image pair whose two halves
    // are spelled differently.
    QStringList names = {
        "BG_LOGIN_BOTTOM", "BG_LOGIN_DESC", "BG_LOGIN_LINE_BOT", "BG_LOGIN_LINE_TOP", "BG_LOGIN_TITLE",
        "BG_MAIN_BOTTOM", "BG_MAIN_BOTTOM_MAIN", "BG_MAIN_LIST_TITLE", "BG_MAIN_SEND_MSG", "BG_MAIN_TOP",
        "BG_MAIN_TOPMENU_LOGO", "BG_MAIN_TOP_MAIN", "BG_PUSH_EVENT", "BG_TOP_LOGO", "BG_UPDATE_FORM",
        "BTN_ADD_IMGAE_NOR", "BTN_ADD_IMAGE_PRS", "BTN_LOGIN",
    };
    const QStringList pairs = {
        "TAB_NORMAL_SEND", "TAB_EXCEL_SEND", "TAB_EXCEL_PATSE_SEND",
        "BTN_ADD_DIARY", "BTN_ADD_EXCEL", "BTN_ADD_INPUT", "BTN_ADD_LOCATION", "BTN_CHARGE_FEE", "BTN_CLOSE",
        "BTN_CSV_CONVERTE", "BTN_DENY", "BTN_EXCEL_SAVE", "BTN_EXCEL_SELECT", "BTN_INFO", "BTN_LEAVE",
        "BTN_LOGOUT", "BTN_MAX", "BTN_MINI", "BTN_MSG_DELETE", "BTN_MSG_MODIFY", "BTN_MSG_SELECT",
        "BTN_PASTE", "BTN_PREVIEW", "BTN_REFRESH", "BTN_RESET", "BTN_SAVE_TEXT", "BTN_SEARCH", "BTN_SELECT",
        "BTN_SELECT_TEXT", "BTN_SEND_MSG", "BTN_SET_NAME", "BTN_SPECIAL_CHAR", "BTN_S_REFRESH",
        "BTN_TOP_ADDRESS", "BTN_TOP_LMS_SEND", "BTN_TOP_MMS_SEND", "BTN_TOP_PAY_CHARGE",
        "BTN_TOP_PAY_RESULT", "BTN_TOP_PUSH_SEND", "BTN_TOP_SEND_RESULT", "BTN_TOP_SETTING",
        "BTN_TOP_SMS_SEND",
    };
    // Each of the 42 bases gives a _NOR and a _PRS name, 84 in all, which with the 18 above makes
    // 102.
    for (const QString& pair : pairs)
        names << pair + "_NOR" << pair + "_PRS";
    return names;
}

// The normal and pressed picture of every button and tab.
inline QList<QPair<QString, QString>> ExpectedPicturePairs()
{
    // Seeded by hand because chopping _NOR off BTN_ADD_IMGAE_NOR would give BTN_ADD_IMGAE_PRS, a
    // name not in the list, which is why the loop skips it.
    QList<QPair<QString, QString>> pairs = {{"BTN_ADD_IMGAE_NOR", "BTN_ADD_IMAGE_PRS"}};
    for (const QString& name : ExpectedPictureNames())
        if (name.endsWith("_NOR") && name != "BTN_ADD_IMGAE_NOR")
            pairs.append({name, name.chopped(4) + "_PRS"});
    return pairs;
}

inline QStringList EditionLibraries()
{
    return {"NimbraRes.dll", "CaldorRes.dll", "KestoRes.dll", "ZepraRes.dll", "MERLORes.dll", "QuillonRes.dll"};
}

inline QString BuiltLibrary(const QString& name) { return QStringLiteral(QUILLON_BIN_DIR "/") + name; }

/*
 * Lists every picture the program loads by name, from one static table in which each row describes
 * a control. All expands each row into a PictureLook for its normal picture and, when the row
 * names one, a second PictureLook for its pressed picture, in table order. The painter and the
 * generator then take the list as it is: the generator writes one PNG and one resource-script line
 * per entry.
 */
#include "resources/PictureCatalog.h"

namespace {

using Look = PictureLook::Look;
using Icon = PictureLook::Icon;

// One control. Its normal and pressed pictures share size, look, label and icon and differ only in
// name and the pressed flag.
struct Item
{
    const char* normal;  // the normal picture's name
    const char* pressed; // the pressed picture's name, nullptr for a single picture
    // Width and height are in pixels and become the exact QImage size the painter draws on.
    int width;
    int height;
    // Picks which PicturePainter method draws the picture and, for buttons, which colour scheme it
    // uses.
    Look look;
    // A null-terminated UTF-16 literal; u"" means the picture carries no text.
    const char16_t* label;
    // Icon::None makes drawIcon draw nothing, so a row can use an icon-taking look without a
    // glyph.
    Icon icon;
    // The painter reads this flag only for WindowIcon and ToolIcon pictures. When set and the icon
    // is not Close, the unpressed picture stays transparent apart from a white glyph, because the
    // bar behind it shows through.
    bool onDark;
};

// Sizes follow the controls: the main window is 920 x 760 (title bar 37, menu 64, bottom
// bar 29, compose column 334 wide, recipient column 586), the other windows up to 766 wide.
const Item kItems[] = {
    {"BG_LOGIN_BOTTOM", nullptr, 766, 40, Look::BottomBar, u"", Icon::None, true},
    {"BG_LOGIN_DESC", nullptr, 640, 170, Look::LoginDesc, u"", Icon::None, false},
    {"BG_LOGIN_LINE_BOT", nullptr, 640, 3, Look::Divider, u"", Icon::None, false},
    {"BG_LOGIN_LINE_TOP", nullptr, 640, 3, Look::Divider, u"", Icon::None, false},
    {"BG_LOGIN_TITLE", nullptr, 420, 90, Look::LoginTitle, u"", Icon::None, false},
    {"BG_MAIN_BOTTOM", nullptr, 766, 29, Look::BottomBar, u"", Icon::None, true},
    {"BG_MAIN_BOTTOM_MAIN", nullptr, 920, 29, Look::BottomBar, u"", Icon::None, true},
    {"BG_MAIN_LIST_TITLE", nullptr, 576, 48, Look::ListTitle, u"받는 사람 목록", Icon::People, false},
    {"BG_MAIN_SEND_MSG", nullptr, 334, 430, Look::Phone, u"", Icon::None, false},
    {"BG_MAIN_TOP", nullptr, 766, 37, Look::TopBar, u"", Icon::None, true},
    {"BG_MAIN_TOPMENU_LOGO", nullptr, 150, 64, Look::MenuLogo, u"", Icon::None, true},
    {"BG_MAIN_TOP_MAIN", nullptr, 920, 37, Look::TopBar, u"", Icon::None, true},
    {"BG_PUSH_EVENT", nullptr, 400, 480, Look::PushEvent, u"알림", Icon::Push, false},
    {"BG_TOP_LOGO", nullptr, 130, 37, Look::TopLogo, u"", Icon::None, true},
    {"BG_UPDATE_FORM", nullptr, 300, 387, Look::UpdateForm, u"", Icon::None, false},

    {"TAB_NORMAL_SEND_NOR", "TAB_NORMAL_SEND_PRS", 195, 38, Look::Tab, u"일반 발송", Icon::None, false},
    {"TAB_EXCEL_SEND_NOR", "TAB_EXCEL_SEND_PRS", 195, 38, Look::Tab, u"엑셀 발송", Icon::None, false},
    {"TAB_EXCEL_PATSE_SEND_NOR", "TAB_EXCEL_PATSE_SEND_PRS", 195, 38, Look::Tab, u"붙여넣기 발송", Icon::None, false},

    {"BTN_ADD_DIARY_NOR", "BTN_ADD_DIARY_PRS", 84, 28, Look::LineButton, u"주소록", Icon::None, false},
    {"BTN_ADD_EXCEL_NOR", "BTN_ADD_EXCEL_PRS", 84, 28, Look::LineButton, u"엑셀등록", Icon::None, false},
    {"BTN_ADD_INPUT_NOR", "BTN_ADD_INPUT_PRS", 64, 28, Look::FillButton, u"추가", Icon::None, false},
    {"BTN_ADD_LOCATION_NOR", "BTN_ADD_LOCATION_PRS", 84, 28, Look::LineButton, u"위치선택", Icon::None, false},
    {"BTN_CHARGE_FEE_NOR", "BTN_CHARGE_FEE_PRS", 72, 21, Look::BarButton, u"충전하기", Icon::None, true},
    {"BTN_CLOSE_NOR", "BTN_CLOSE_PRS", 24, 24, Look::WindowIcon, u"", Icon::Close, true},
    {"BTN_CSV_CONVERTE_NOR", "BTN_CSV_CONVERTE_PRS", 84, 28, Look::LineButton, u"CSV 변환", Icon::None, false},
    {"BTN_DENY_NOR", "BTN_DENY_PRS", 72, 24, Look::LineButton, u"수신거부", Icon::None, false},
    {"BTN_EXCEL_SAVE_NOR", "BTN_EXCEL_SAVE_PRS", 84, 28, Look::LineButton, u"엑셀저장", Icon::None, false},
    {"BTN_EXCEL_SELECT_NOR", "BTN_EXCEL_SELECT_PRS", 84, 28, Look::LineButton, u"엑셀선택", Icon::None, false},
    {"BTN_INFO_NOR", "BTN_INFO_PRS", 70, 26, Look::LineButton, u"내문자함", Icon::None, false},
    {"BTN_LEAVE_NOR", "BTN_LEAVE_PRS", 72, 28, Look::LineButton, u"닫기", Icon::None, false},
    {"BTN_LOGOUT_NOR", "BTN_LOGOUT_PRS", 72, 21, Look::BarButton, u"로그아웃", Icon::None, true},
    {"BTN_MAX_NOR", "BTN_MAX_PRS", 24, 24, Look::WindowIcon, u"", Icon::Maximise, true},
    {"BTN_MINI_NOR", "BTN_MINI_PRS", 24, 24, Look::WindowIcon, u"", Icon::Minimise, true},
    {"BTN_MSG_DELETE_NOR", "BTN_MSG_DELETE_PRS", 56, 24, Look::LineButton, u"삭제", Icon::None, false},
    {"BTN_MSG_MODIFY_NOR", "BTN_MSG_MODIFY_PRS", 56, 24, Look::LineButton, u"수정", Icon::None, false},
    {"BTN_MSG_SELECT_NOR", "BTN_MSG_SELECT_PRS", 56, 24, Look::FillButton, u"선택", Icon::None, false},
    {"BTN_PASTE_NOR", "BTN_PASTE_PRS", 84, 28, Look::FillButton, u"붙여넣기", Icon::None, false},
    {"BTN_PREVIEW_NOR", "BTN_PREVIEW_PRS", 90, 30, Look::LineButton, u"미리보기", Icon::None, false},
    {"BTN_REFRESH_NOR", "BTN_REFRESH_PRS", 22, 22, Look::ToolIcon, u"", Icon::Refresh, true},
    {"BTN_RESET_NOR", "BTN_RESET_PRS", 72, 28, Look::LineButton, u"초기화", Icon::None, false},
    {"BTN_SAVE_TEXT_NOR", "BTN_SAVE_TEXT_PRS", 70, 26, Look::LineButton, u"문자저장", Icon::None, false},
    {"BTN_SEARCH_NOR", "BTN_SEARCH_PRS", 60, 28, Look::FillButton, u"검색", Icon::None, false},
    {"BTN_SELECT_NOR", "BTN_SELECT_PRS", 72, 28, Look::FillButton, u"선택", Icon::None, false},
    {"BTN_SELECT_TEXT_NOR", "BTN_SELECT_TEXT_PRS", 84, 28, Look::LineButton, u"텍스트", Icon::None, false},
    {"BTN_SEND_MSG_NOR", "BTN_SEND_MSG_PRS", 180, 46, Look::FillButton, u"발송하기", Icon::None, false},
    {"BTN_SET_NAME_NOR", "BTN_SET_NAME_PRS", 70, 26, Look::LineButton, u"이름넣기", Icon::None, false},
    {"BTN_SPECIAL_CHAR_NOR", "BTN_SPECIAL_CHAR_PRS", 70, 26, Look::LineButton, u"특수문자", Icon::None, false},
    {"BTN_S_REFRESH_NOR", "BTN_S_REFRESH_PRS", 24, 24, Look::ToolIcon, u"", Icon::Refresh, false},
    {"BTN_TOP_ADDRESS_NOR", "BTN_TOP_ADDRESS_PRS", 108, 64, Look::MenuButton, u"앱회원", Icon::People, true},
    {"BTN_TOP_LMS_SEND_NOR", "BTN_TOP_LMS_SEND_PRS", 70, 64, Look::MenuButton, u"장문 LMS", Icon::Lms, true},
    {"BTN_TOP_MMS_SEND_NOR", "BTN_TOP_MMS_SEND_PRS", 70, 64, Look::MenuButton, u"포토 MMS", Icon::Mms, true},
    {"BTN_TOP_PAY_CHARGE_NOR", "BTN_TOP_PAY_CHARGE_PRS", 108, 64, Look::MenuButton, u"요금충전", Icon::Coin, true},
    {"BTN_TOP_PAY_RESULT_NOR", "BTN_TOP_PAY_RESULT_PRS", 108, 64, Look::MenuButton, u"결제내역", Icon::Receipt, true},
    {"BTN_TOP_PUSH_SEND_NOR", "BTN_TOP_PUSH_SEND_PRS", 70, 64, Look::MenuButton, u"푸시", Icon::Push, true},
    {"BTN_TOP_SEND_RESULT_NOR", "BTN_TOP_SEND_RESULT_PRS", 108, 64, Look::MenuButton, u"전송내역", Icon::History, true},
    {"BTN_TOP_SETTING_NOR", "BTN_TOP_SETTING_PRS", 108, 64, Look::MenuButton, u"내정보", Icon::Gear, true},
    {"BTN_TOP_SMS_SEND_NOR", "BTN_TOP_SMS_SEND_PRS", 70, 64, Look::MenuButton, u"단문 SMS", Icon::Sms, true},

    // The attachment button's two names are spelled differently, and the program asks for
    // exactly these.
    {"BTN_ADD_IMGAE_NOR", "BTN_ADD_IMAGE_PRS", 84, 26, Look::LineButton, u"이미지 첨부", Icon::None, false},
    {"BTN_LOGIN", nullptr, 112, 72, Look::FillButton, u"로그인", Icon::None, false},
};

// Builds one catalog entry from a row. The caller passes the name and the pressed flag, so the
// same row yields both its pictures with identical geometry.
PictureLook specOf(const Item& item, const char* name, bool pressed)
{
    // The names are plain ASCII, so Latin-1 conversion keeps them unchanged. fromUtf16 on a
    // null-terminated pointer reads up to the terminator, so u"" becomes an empty QString.
    return PictureLook{QString::fromLatin1(name), item.width, item.height, item.look,
                       QString::fromUtf16(item.label), item.icon, pressed, item.onDark};
}

} // namespace

// Rebuilds the list on every call; nothing is cached.
QList<PictureLook> PictureCatalog::All()
{
    QList<PictureLook> all;
    // Table order is kept, so the generator writes pictures.rc in the same order as this table.
    for (const Item& item : kItems) {
        all.append(specOf(item, item.normal, false));
        // A null pressed name gives a single entry. For example, BTN_LOGIN yields one picture,
        // while BTN_CLOSE_NOR is followed directly by BTN_CLOSE_PRS.
        if (item.pressed)
            all.append(specOf(item, item.pressed, true));
    }
    // For a row with two names, the pressed entry always comes right after its normal one.
    return all;
}

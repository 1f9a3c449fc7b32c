#pragma once

#include <QList>
#include <QString>

// Every picture the program asks for by name, with the size of the control that shows it
// and how it is drawn. A pressed picture ("_PRS") is listed as its own entry.
struct PictureLook
{
    enum class Look {
        TopBar,      // window title bar, drag area
        BottomBar,   // window bottom bar, drag area
        TopLogo,     // small logo at the left of a title bar
        MenuLogo,    // logo at the left of the main menu
        LoginTitle,  // large brand title of the login windows
        LoginDesc,   // description picture of the login windows
        Divider,     // thin line between the login blocks
        Phone,       // phone-shaped background of the compose column
        UpdateForm,  // background of the update window
        PushEvent,   // background of the notice popup
        ListTitle,   // title strip of the recipient list
        Tab,         // send tab
        MenuButton,  // main-menu item with an icon
        FillButton,  // filled action button
        LineButton,  // outlined secondary button
        BarButton,   // button on a dark bottom bar
        WindowIcon,  // close / minimise / maximise on a title bar
        ToolIcon,    // small icon button
    };
    enum class Icon { None, Close, Minimise, Maximise, Refresh, Sms, Lms, Mms, Push, History, Receipt, Coin, People, Gear };

    QString name;
    int width;
    int height;
    Look look;
    QString label;   // text on the picture; empty for none
    Icon icon;
    bool pressed;
    bool onDark;     // drawn to sit on a dark bar
};

class PictureCatalog
{
public:
    static QList<PictureLook> All();
};

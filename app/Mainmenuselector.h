#pragma once

#include "widgets/Sendtab.h"
#include "widgets/Sendtype.h"

#include <QString>

class TFrm_Main;

// The main window's three rows of choices: the message type, the account page of the right
// menu and the recipient tab. Every window that depends on the current type or tab reads
// it here.
class MainMenuSelector
{
public:
    // The message types under the names the main window's own files know them by.
    static constexpr int kSms = SendType::kSms;
    static constexpr int kLms = SendType::kLms;
    static constexpr int kMms = SendType::kMms;
    static constexpr int kPush = SendType::kPush;

    void Attach(TFrm_Main* main) { m_main = main; }

    void SelectSendType(int type);
    void SelectTopMenu(int tag);
    void SelectSendTab(SendTab tab);
    QString GetSendTypeName() const { return SendTypeName(sendType); }

    int sendType = kSms;
    SendTab sendTab = SendTab::Address;
    int topMenu = 0;

private:
    void ResetTypePictures();
    void ResetTopMenuPictures();
    void ForgetAttachedPicture();
    void ShowTypeLimit(int bytes, int byteLabelLeft);

    TFrm_Main* m_main = nullptr;
};

QString MakeManualUrl(const QString& base);
QString MakeOrderUrl(const QString& base);
QString MakeNoticeUrl(const QString& base);

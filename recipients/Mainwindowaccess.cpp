/*
 * Each function checks that the global main window (or the utility module) and the member it needs
 * exist before using it. Without them the caller gets a neutral answer: no limit, false, or no
 * action.
 */
#include "Mainwindowaccess.h"

#include "Moneycalculator.h"
#include "Quilpostmain.h"
#include "Utilmodule.h"

#include <QCheckBox>

#include <climits>

namespace MainWindowAccess {

int SendableLimit()
{
    if (!Frm_Main || !Frm_Main->m_moneyCalculator)
        return INT_MAX;
    return Frm_Main->m_moneyCalculator->SendableCount(Frm_Main->m_menuSelector.sendType);
}

void RefreshBalance(bool warnIfShort)
{
    if (Frm_Main && Frm_Main->m_moneyCalculator)
        Frm_Main->RefreshBalance(warnIfShort);
}

void ShowToast(const QString& text)
{
    if (Frm_Main)
        Frm_Main->ShowToast(text);
}

bool IsSplitSendTicked()
{
    return Frm_Main && Frm_Main->CheckBoxSplit && Frm_Main->CheckBoxSplit->isChecked();
}

bool IsDuplicateSendAllowed()
{
    return Frm_Main && Frm_Main->chkDupSend && Frm_Main->chkDupSend->isChecked();
}

void ShowProgress()
{
    if (Frm_Main)
        Frm_Main->m_frameDockManager.ShowProgress(Frm_Main);
}

void HideProgress()
{
    if (Frm_Main)
        Frm_Main->m_frameDockManager.HideProgress();
}

bool IsMobileNumber(const QString& text)
{
    // A number counts as mobile only when the check returns exactly 1; any other result, or no
    // module, gives false.
    return UtilModule && UtilModule->CheckMobileNumber(text) == 1;
}

} // namespace MainWindowAccess

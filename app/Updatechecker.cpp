/*
 * Checks the program's version against the service's answer at start and, when needed, runs the
 * update window. StartCheck may send the request ahead and remembers that it did; CheckVersion
 * uses that flag once to finish the pending request or else asks now. It reads the reply from
 * ProtocolModule, lets UpdateRules decide, and asks the user only for an optional update. Any
 * std::exception, a non-200 reply or a declined offer lets the start go on.
 */
#include "Updatechecker.h"

#include "Dialogseam.h"

#include "CodeSite.h"
#include "Frmupdate.h"
#include "Protocolmanager.h"
#include "Protocolmod.h"
#include "Responseversion.h"
#include "Standardtexts.h"
#include "Systemutil.h"
#include "Updaterules.h"

#include <QMessageBox>

#include <utility>

void UpdateChecker::StartCheck(QWidget* mainForm)
{
    CodeSiteMethod guard("UpdateChecker::StartCheck");
    m_started = ProtocolManager::StartVersionCheck(mainForm);
}

bool UpdateChecker::CheckVersion(QWidget* mainForm)
{
    CodeSiteMethod guard("UpdateChecker::CheckVersion");
    try {
        // std::exchange clears the flag, so only the first call after StartCheck finishes the
        // pending request and a later call asks anew.
        if (std::exchange(m_started, false))
            ProtocolManager::FinishJob(mainForm, true);
        else
            ProtocolManager::versionCheck(mainForm);
        const ResponseVersion& reply = *ProtocolModule->version;
        // Any code other than 200 lets the start go on without comparing versions.
        if (reply.code != 200)
            return true;
        const QString own = GetFileVersionString();
        CodeSite::Send(QStringLiteral("Own version"), own);
        CodeSite::Send(QStringLiteral("currentVersion"), reply.currentVersion);
        CodeSite::Send(QStringLiteral("minVersion"), reply.minVersion);
        switch (UpdateRules::Decide(own, reply.currentVersion, reply.minVersion)) {
        case UpdateAction::None:
            return true;
        case UpdateAction::Ask:
            if (!AskForUpdate(mainForm))
                return true;
            break;
        case UpdateAction::Force:
            break;
        }
        // Reached for Force and for an accepted Ask; false tells the caller to end the program.
        RunUpdate(mainForm);
        return false;
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("UpdateChecker::CheckVersion"), e);
        return true;
    }
}

bool UpdateChecker::AskForUpdate(QWidget* mainForm)
{
    CodeSiteMethod guard("UpdateChecker::AskForUpdate");
    QMessageBox box(QMessageBox::Question, QStringLiteral("업데이트 알림"),
                    QStringLiteral("새로운 버전이 있습니다.\n\n업데이트 하시겠습니까?"),
                    QMessageBox::Yes | QMessageBox::No, mainForm);
    box.setObjectName(QStringLiteral("UpdateQuestion"));
    box.setTextFormat(Qt::PlainText);
    StandardTexts::SetKoreanButtons(box);
    return DialogSeam::Exec(box) == QMessageBox::Yes;
}

void UpdateChecker::RunUpdate(QWidget* mainForm)
{
    CodeSiteMethod guard("UpdateChecker::RunUpdate");
    TFrm_Update form(mainForm);
    // Frm_Update points at this stack form only while DoUpdate runs and is cleared before the form
    // is destroyed when the method returns.
    Frm_Update = &form;
    form.show();
    form.DoUpdate();
    form.close();
    Frm_Update = nullptr;
}

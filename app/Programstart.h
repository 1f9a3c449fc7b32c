#pragma once

#include <QPointer>
#include <QWidget>

class TFormMsgPreview;
class TFrmDeny;
class TFrmMyMsg;
class TFrmToast;
class TFrm_Event;
class TFrmWeb;

// The long-lived windows that program start creates after the main window, each reached
// through its global. Windows that are not built yet stay null.
extern TFrmToast* FrmToast;
extern TFrm_Event* Frm_Event;
extern TFrmMyMsg* FrmMyMsg;
extern TFrmDeny* FrmDeny;
extern TFormMsgPreview* FormMsgPreview;
extern TFrmWeb* FrmWeb;

// The whole program: single instance, the data module, the main window and its start-up,
// the other windows, the event loop. Returns the process exit code.
int RunProgram(int argc, char* argv[]);

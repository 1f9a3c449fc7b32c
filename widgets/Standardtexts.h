#pragma once

class QMessageBox;

// Korean on Qt's own dialogs and buttons. The program speaks Korean everywhere; the
// standard buttons and dialogs that Qt draws (message box buttons, file dialogs, the edit
// boxes' context menus) come from Qt's translations, which Debian ships apart from Qt.
namespace StandardTexts {

// Installs Qt's Korean translations of its standard dialogs whatever the desktop's locale
// (the program speaks only Korean); true when the translation files were found and loaded.
bool InstallQtTranslations();

// Puts the program's Korean captions on the standard buttons of a message box (예, 아니요,
// 확인, 취소), whatever the locale.
void SetKoreanButtons(QMessageBox& box);

} // namespace StandardTexts

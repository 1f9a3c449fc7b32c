#pragma once

#include <QDialog>

class QLabel;

// The event popup: made with its pictures but never shown.
class TFrm_Event : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_Event(QWidget* owner = nullptr);

private:
    QLabel* m_background;
    QLabel* m_close;
};

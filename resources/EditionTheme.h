#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The look of one edition's resource library: its file name, the names it shows and its
// colour scheme. Every picture of the edition is drawn from these values.
struct EditionTheme
{
    QString key;          // command-line name of the edition
    QString dllName;      // the resource library the build makes for it
    QString displayName;  // the edition's name as the program shows it
    QString wordmark;     // Latin brand name drawn in logos
    QColor primary;       // buttons, menu and title bars
    QColor deep;          // pressed states, dark bars
    QColor accent;        // highlights (chosen tab marker, send button)
    QColor tint;          // light backgrounds

    static QList<EditionTheme> All();
    // The theme with that key; an empty dllName when there is none.
    static EditionTheme ByKey(const QString& key);
};

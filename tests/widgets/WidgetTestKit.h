#pragma once

#include "service/Utilmodule.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

#include <memory>

// What the tests of the shared widgets use: the program's picture module swapped
// for one test, and mouse events at given places.

// Puts a picture module (or none at all) in place of the program's for one test.
class PictureModuleScope
{
public:
    explicit PictureModuleScope(TUtilModule* module) : m_previous(UtilModule), m_module(module) { UtilModule = module; }
    ~PictureModuleScope() { UtilModule = m_previous; }
    PictureModuleScope(const PictureModuleScope&) = delete;
    PictureModuleScope& operator=(const PictureModuleScope&) = delete;

private:
    TUtilModule* m_previous;
    std::unique_ptr<TUtilModule> m_module;
};

// The default edition's resource library as the build makes it, beside the test program.
inline QString BuiltLibrary() { return QCoreApplication::applicationDirPath() + QStringLiteral("/QuillonRes.dll"); }

// A mouse event delivered straight to the target, its global place taken from the target's
// place on screen now.
inline void SendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
                      Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A bare Qt widget window with the login window's caption and size and nothing in it: what
// startup_window holds the program's way to its login window against.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("로그인"));
    window.setFixedSize(766, 712);
    window.show();
    return app.exec();
}

// The start-up benchmark's floor: a bare main window of the program's size, shown. With the
// argument "text" it shows one line of text as well, so that the floor pays for the font
// database as every window with text does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    if (application.arguments().contains(QStringLiteral("text")))
        window.setCentralWidget(new QLabel(QStringLiteral("Ver. 1.15")));
    window.resize(1128, 600);
    window.show();
    return application.exec();
}

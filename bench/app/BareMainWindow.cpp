// The start-up benchmark's floor: a bare main window of the program's size, shown.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1128, 600);
    window.show();
    return application.exec();
}

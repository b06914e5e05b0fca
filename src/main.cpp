#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel Pro"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Varnel Pro"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}

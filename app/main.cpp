#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pennroy"));
    QLabel placeholder(QStringLiteral("Pennroy"));
    placeholder.setWindowTitle(QStringLiteral("Pennroy"));
    placeholder.resize(730, 491);
    placeholder.show();
    return app.exec();
}

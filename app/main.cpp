#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Jorvane"));

    // Stand-in until the skinned player window exists: frameless, 5745 x 2580 twips.
    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    window.setWindowTitle(QStringLiteral("Jorvane"));
    window.setFixedSize(383, 172);
    window.setStyleSheet(QStringLiteral("background: #202830;"));
    window.show();
    return app.exec();
}

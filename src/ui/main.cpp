// devir-gui: the transfer window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velvik Tembra"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Velvik Tembra"));
  window.show();
  return app.exec();
}

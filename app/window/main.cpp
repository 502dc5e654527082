// Tarnwick: shows the main window and runs the message loop until it is
// closed.
#include <QApplication>

#include "app/window/main_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tarnwick::TForm1 form;
  form.show();
  return application.exec();
}

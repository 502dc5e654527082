// Tarnwick: takes the host's number and date conventions from the locale,
// shows the main window with the settings of the last run, and runs the
// message loop until it is closed.
#include <QApplication>

#include "app/heap_reuse.h"
#include "app/settings_file.h"
#include "app/window/main_window.h"
#include "base/host_conversions.h"

int main(int argc, char** argv) {
  tarnwick::KeepFreedHeapForNextRead();
  QApplication application(argc, argv);
  tarnwick::SetHostSettings(tarnwick::HostSettingsFromLocale());
  tarnwick::TForm1 form(tarnwick::DefaultSettingsFilePath());
  form.show();
  return application.exec();
}

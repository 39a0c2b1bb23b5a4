#include "zolt_app.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include <QApplication>
#include <QIcon>
#include <QLocale>

#include "main_window.h"
#include "resources.h"
#include "splash_screen.h"
#include "term_signals.h"

namespace zolt::app {

bool IsHeadlessCommand(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const std::string& a = args[0];
  return a == "info" || a == "picture" || a == "convert" || a == "help" || a == "-h" ||
         a == "--help" || a == "--version" || a == "version";
}

bool DisplayAvailable(int argc, char** argv) {
  for (int k = 1; k < argc; ++k)
    if (std::strcmp(argv[k], "-platform") == 0 || std::strncmp(argv[k], "-platform=", 10) == 0)
      return true;
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa && *qpa) return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

int RunWindow(int argc, char** argv) {
  if (!DisplayAvailable(argc, argv)) {
    std::cerr << "zolt: no display to open the editor window on; the headless commands "
                 "(zolt info, zolt picture, zolt convert) work without one.\n";
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setOrganizationName("TORVA PROJECT");
  QApplication::setApplicationName("ZOLT4");
  // No application display name: the window system would append it to
  // every window title ("... editor* — ZOLT ..."); the titles name ZOLT.
  QApplication::setApplicationVersion(ZOLT_VERSION);
  InitResources();
  QApplication::setWindowIcon(QIcon(":/icons/zolt.png"));
  QGuiApplication::setDesktopFileName("zolt");

  // The splash shows until the main window becomes active.
  ShowSplash();

  MainWindowOptions options;
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) options.openFile = args[1];
  MainWindow w(std::move(options));
  // Logout, shutdown or a closed terminal: the unsaved work is kept.
  TermSignals term;
  QObject::connect(&term, &TermSignals::terminationRequested, &w, [&w](int) { w.EndSession(); });
  w.show();
  w.activateWindow();
  return app.exec();
}

}  // namespace zolt::app

# Precompiled headers: the Qt (and chart) headers that nearly every file
# includes, parsed once per build instead of once per file. Three sets, one per
# layer, so that a target never sees the headers of a layer it does not link:
#   core: QtCore and the standard library (quendar-core and what links it alone);
#   net:  core + QtNetwork and QtSerialPort (live reception, submission, the batch program);
#   gui:  net + QtWidgets and the chart library (the window).
# Each set is compiled once, by the library that owns it; the other targets
# reuse that file. GCC refuses a precompiled header whose macros differ from
# the file's own (-Winvalid-pch, an error under QUENDAR_WERROR), which is why
# QtTest stays out: its headers test QT_TESTCASE_BUILDDIR, which differs from
# one test folder to the next.
option(QUENDAR_PCH "Precompile the Qt headers" ON)

set(QUENDAR_PCH_CORE
  <algorithm> <array> <chrono> <cstdint> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QByteArrayView> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile>
  <QFileInfo> <QHash> <QList> <QLocale> <QObject> <QProcess> <QRegularExpression> <QSaveFile>
  <QStandardPaths> <QString> <QStringList> <QTemporaryDir> <QTimer>)
set(QUENDAR_PCH_NET ${QUENDAR_PCH_CORE}
  <QHostAddress> <QLockFile> <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
  <QSerialPort> <QSerialPortInfo> <QTcpServer> <QTcpSocket> <QUrl>)
set(QUENDAR_PCH_GUI ${QUENDAR_PCH_NET}
  <QAction> <QApplication> <QCheckBox> <QColor> <QDialog> <QFileDialog> <QGroupBox> <QImage>
  <QLabel> <QLineEdit> <QMainWindow> <QMenuBar> <QMessageBox> <QPainter> <QPushButton>
  <QRadioButton> <QScrollBar> <QWidget>)

# The library that compiles the set `layer` (core, net or gui) for its build.
function(quendar_precompile target layer)
  if(QUENDAR_PCH)
    string(TOUPPER ${layer} upper)
    target_precompile_headers(${target} PRIVATE ${QUENDAR_PCH_${upper}})
    set_property(GLOBAL PROPERTY QUENDAR_PCH_OWNER_${layer} ${target})
    set_property(GLOBAL PROPERTY QUENDAR_PCH_LAYER_OF_${target} ${layer})
  endif()
endfunction()

# `target` uses the set of the layer that `library` belongs to: a library
# that owns a set, or one that reuses it.
function(quendar_reuse_precompiled target library)
  if(QUENDAR_PCH)
    get_property(layer GLOBAL PROPERTY QUENDAR_PCH_LAYER_OF_${library})
    if(NOT layer)
      message(FATAL_ERROR "quendar_reuse_precompiled: ${library} has no precompiled headers")
    endif()
    get_property(owner GLOBAL PROPERTY QUENDAR_PCH_OWNER_${layer})
    target_precompile_headers(${target} REUSE_FROM ${owner})
    set_property(GLOBAL PROPERTY QUENDAR_PCH_LAYER_OF_${target} ${layer})
  endif()
endfunction()

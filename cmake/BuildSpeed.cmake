# What keeps a build from scratch short. In Debug builds the Qt, standard and
# GoogleTest headers the Qt-heavy libraries and the suites read are compiled
# once per build instead of once per source file. With TESSIVAR_UNITY_BUILD
# those targets also compile their sources in batches, so that what the
# headers instantiate is compiled once per batch and not once per file.

# Optimizing a source compiled with precompiled headers, gcc 12 reports bounds
# errors (-Warray-bounds) in the standard library's string code that it does
# not report for the same source read as text: only the unoptimized builds use
# them.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# The Qt and standard headers most sources of the scene and the windows read:
# the scene's precompiled headers, which the windows' library uses too, are
# made of all three lists; the suites that link Qt share the first and the last.
set(tessivar_qt_gui_headers
    <QByteArray> <QColor> <QCoreApplication> <QCursor> <QDir> <QEvent> <QFile> <QFileInfo> <QFont>
    <QFontMetricsF> <QImage> <QImageReader> <QKeyEvent> <QLoggingCategory> <QObject> <QPainter>
    <QPainterPath> <QPoint> <QPointF> <QPointer> <QRectF> <QSize> <QString> <QStringList> <QThread>
    <QTimer> <QUrl> <QWheelEvent> <QWindow>)
set(tessivar_qt_widgets_headers
    <QApplication> <QGraphicsObject> <QGraphicsScene> <QGraphicsSceneMouseEvent>
    <QGraphicsSceneWheelEvent> <QGraphicsView> <QWidget>)
set(tessivar_standard_headers
    <algorithm> <atomic> <chrono> <cstddef> <cstdint> <functional> <map> <memory> <mutex>
    <optional> <string> <utility> <vector>)
# What the suites add to those.
set(tessivar_suite_headers <gtest/gtest.h> <filesystem> <set> <thread>)

# Batches of sixteen sources: two cores compile the test command's builds
# about as fast with each target in one batch, which takes a third more
# memory; batches of eight take a quarter more processor time. A build with
# -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 (whole targets) shows every clash of names
# between the sources of a target, whichever batches they fall in.
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

# tessivar_batch_sources(TARGET...): with TESSIVAR_UNITY_BUILD, each target
# compiles its sources in batches.
function(tessivar_batch_sources)
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ${TESSIVAR_UNITY_BUILD})
endfunction()

# tessivar_header_target(NAME LIBS libs... HEADERS headers...): a target that
# makes precompiled headers and compiles nothing else, for other targets to
# use with REUSE_FROM; it takes the compile flags of the libraries it names,
# which those targets must share.
function(tessivar_header_target name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

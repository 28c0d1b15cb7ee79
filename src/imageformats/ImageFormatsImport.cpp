#include <QtPlugin>

// Registers the plug-in with the image readers of every program this library
// is linked into: the library is linked whole (see CMakeLists.txt), so this
// file's registration is never left out.
Q_IMPORT_PLUGIN(ImageFormatsPlugin)

#pragma once

#include <QString>

// Who the program is to the desktop: one reverse-DNS id, set once in the top CMakeLists.txt, that
// names the desktop file, the icon, the metainfo file, the window class and the session bus name.
namespace AppIdentity {

QString applicationId();

} // namespace AppIdentity

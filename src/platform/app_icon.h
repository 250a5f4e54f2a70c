#pragma once

#include <QIcon>

// The program's icon: the one the desktop's icon theme has under the application id (installed
// with the package), else the copy built into the program.
QIcon appIcon();

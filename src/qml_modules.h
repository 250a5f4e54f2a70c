#pragma once

// Every QML module of the app is a static plugin; a program that loads the views includes this
// header in exactly one of its files (and links nookmark_qml_modules).
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(NookmarkModelsPlugin)
Q_IMPORT_QML_PLUGIN(NookmarkPlatformPlugin)
Q_IMPORT_QML_PLUGIN(NookmarkLibraryPlugin)
Q_IMPORT_QML_PLUGIN(NookmarkUiPlugin)
Q_IMPORT_QML_PLUGIN(NookmarkThemePlugin)
Q_IMPORT_QML_PLUGIN(NookmarkWidgetsPlugin)
Q_IMPORT_QML_PLUGIN(NookmarkScreensPlugin)
Q_IMPORT_QML_PLUGIN(NookmarkPlugin)

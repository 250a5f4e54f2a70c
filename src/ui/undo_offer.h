#pragma once

#include "library/app_state.h"

#include <QString>
#include <functional>

// Shows `message` with the action "Undo" for the usual 4 seconds (Ctrl+Z takes it too while it
// shows). Taking it undoes the change `token` names through `appState`, then runs `afterUndo`
// (a screen reloading a list of its own). When the undo fails the user is told; nothing changed.
void offerUndo(const QString &message, AppState *appState, UndoToken token, std::function<void()> afterUndo = {});

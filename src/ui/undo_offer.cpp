#include "ui/undo_offer.h"

#include "library/storage_error_text.h"
#include "models/log.h"
#include "ui/start_flow.h"
#include "ui/toast.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> runUndo(QPointer<AppState> appState, UndoToken token, std::function<void()> afterUndo)
{
    if (!appState)
        co_return;
    try {
        co_await appState->undo(token);
    } catch (const std::exception &error) {
        Toast::instance()->show(StorageErrorText::report(u"Could not undo"_s, error));
        co_return;
    }
    if (afterUndo)
        afterUndo();
}

} // namespace

void offerUndo(const QString &message, AppState *appState, UndoToken token, std::function<void()> afterUndo)
{
    const QPointer<AppState> owner(appState);
    Toast::instance()->showWithAction(
        message, u"Undo"_s,
        [owner, token, afterUndo = std::move(afterUndo)] {
            startFlow(lcUi(), "Undo", runUndo(owner, token, afterUndo));
        },
        Toast::defaultDuration, Toast::ActionKind::Undo,
        // What was kept to take the change back (every row, after a reset) is let go with the offer.
        [owner, token] {
            if (owner)
                startFlow(lcUi(), "Drop undo", owner->dropUndo(token));
        });
}

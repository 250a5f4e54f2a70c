#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

// A modal dialog that a C++ screen state awaits and its view shows.
// State:  std::optional<QVariant> answer = co_await m_confirm->ask();   // nullopt = dismissed
// View:   RequestDialog { request: state.confirm; answer: …; … }, which opens on requested and
//         answers or dismisses the request when it closes.
// The request is a child of the screen state that asks, and goes away only with it. Destroying it
// ends every flow still waiting on it at once (a pending ask with nullopt); each flow then finds its
// screen state gone and stops.
class DialogRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialog requests belong to screen states")
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    using QObject::QObject;
    ~DialogRequest() override;

    [[nodiscard]] bool pending() const { return m_pending; }

    // Asks the view to show the dialog and waits for its answer.
    QCoro::Task<std::optional<QVariant>> ask();

    // Called by the view; the first call after a request wins, later ones are ignored.
    Q_INVOKABLE void answer(const QVariant &value);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void requested();
    void pendingChanged();

private:
    void finish(std::optional<QVariant> answer);

    // A waiting flow; shared with the queued call that resumes it, which may outlive this request.
    struct Waiter;
    std::shared_ptr<Waiter> m_waiter;
    // Flows whose answer is in but that have not gone on yet (they go on from the event loop).
    std::vector<std::weak_ptr<Waiter>> m_resuming;
    bool m_pending = false;
};

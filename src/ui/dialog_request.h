#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

// A modal dialog that a C++ screen state awaits and its view shows.
// State:  std::optional<QVariant> answer = co_await m_confirm->ask();   // nullopt = dismissed
// View:   Connections { target: state.confirm; function onRequested() { dialog.open() } }
//         dialog: onAccepted: state.confirm.answer(value); onRejected/onClosed: state.confirm.dismiss()
// Destroying the request (its screen goes away) ends a pending ask with nullopt.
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
    void finished(bool answered, const QVariant &value);

private:
    void finish(bool answered, const QVariant &value);

    // The waiting flow; shared so that it can still be resumed after this request is destroyed.
    struct Waiter;
    std::shared_ptr<Waiter> m_waiter;
    bool m_pending = false;
};

#pragma once

#include "ui/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Keeps the window from closing in the middle of an import, which closing would throw away: the
// root view asks allowClose() on every close, and closes again on closeConfirmed.
class CloseGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Bound by the view to the import flag of the settings tab.
    Q_PROPERTY(bool importRunning READ importRunning WRITE setImportRunning NOTIFY importRunningChanged)
    Q_PROPERTY(DialogRequest *confirmDialog READ confirmDialog CONSTANT)

public:
    explicit CloseGuard(QObject *parent = nullptr);

    [[nodiscard]] bool importRunning() const { return m_importRunning; }
    void setImportRunning(bool running);
    [[nodiscard]] DialogRequest *confirmDialog() const { return m_confirmDialog; }

    // True when the window may close now; otherwise it starts asking and the window stays.
    Q_INVOKABLE bool allowClose();

    // The confirm dialog answers true to quit.
    QCoro::Task<> _confirmClose();

Q_SIGNALS:
    void importRunningChanged();
    // The user chose to quit: close the window again.
    void closeConfirmed();

private:
    bool m_importRunning = false;
    bool m_closeConfirmed = false;
    DialogRequest *m_confirmDialog;
};

#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class AppState;
class QQmlApplicationEngine;

// How the views come up: the home window at once, in its loading state, while the library loads;
// when loading fails, the start-up error window instead, which offers the newest backup when there
// is one and, when asked, sets the damaged file aside and starts again from that backup.
class AppStart
{
public:
    // Both outlive this object.
    AppStart(QQmlApplicationEngine &engine, AppState &appState);

    // Loads the home window and the library. Rows that could not be read do not stop the start:
    // the user is told once the library is in.
    QCoro::Task<> run();
    // Whether the library could not be opened (and has not been restored since).
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    void showError(const QString &message);
    void offerRestore(QObject *errorWindow, const QString &backupPath);
    QCoro::Task<> restoreNewest(QPointer<QObject> errorWindow, QString backupPath);

    QQmlApplicationEngine &m_engine;
    AppState &m_appState;
    bool m_failed = false;
};

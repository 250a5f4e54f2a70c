#pragma once

#include "linkhealth/link_check_result.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Checks links in the background: HEAD, then GET when the server refuses HEAD (405, 501);
// redirects followed up to a limit; a time limit per link over both requests; a limit on requests
// at once and per host (a host is its name and port). Only http and https links are asked for;
// any other is reported as not a web link without a request. One run at a time.
class LinkChecker : public QObject
{
    Q_OBJECT

public:
    struct Link
    {
        QString referenceId;
        QString url;
    };
    struct Limits
    {
        int atOnce = 8;
        int perHost = 2;
        std::chrono::milliseconds perLink { 10000 };
        int redirects = 5;
    };

    explicit LinkChecker(QObject *parent = nullptr);
    // Stops a run in progress, quietly: closing the program ends it here.
    ~LinkChecker() override;

    void setLimits(const Limits &limits) { m_limits = limits; }
    [[nodiscard]] const Limits &limits() const { return m_limits; }

    // Starts checking `links`; false (and nothing starts) while a run is going on.
    bool start(const QList<Link> &links);
    // Drops what is not yet checked and aborts the requests under way; `finished(true)` follows.
    void cancel();
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] int done() const { return m_done; }
    [[nodiscard]] int total() const { return m_total; }
    // Links whose requests are under way.
    [[nodiscard]] int activeRequests() const { return static_cast<int>(m_active.size()); }

Q_SIGNALS:
    // One link checked; `done` has counted it.
    void checked(const LinkCheckResult &result);
    void finished(bool cancelled);

private:
    struct Active
    {
        Link link;
        QString host;
        QTimer *deadline = nullptr;
        bool usingGet = false;
        bool timedOut = false;
    };

    void schedule();
    void send(Active active);
    void onFinished(QNetworkReply *reply);
    void complete(QNetworkReply *reply, int status, LinkCheckResult::Failure failure);
    void report(const Link &link, int status, LinkCheckResult::Failure failure);
    void stopAll();

    QNetworkAccessManager *m_network;
    Limits m_limits;
    bool m_running = false;
    int m_run = 0; // counts runs, so work queued for a cancelled one is dropped
    int m_done = 0;
    int m_total = 0;
    // Links waiting, by host, and the hosts with links waiting in the order they were first met.
    QHash<QString, QQueue<Link>> m_waiting;
    QStringList m_hosts;
    QHash<QNetworkReply *, Active> m_active;
    QHash<QString, int> m_activePerHost;
};

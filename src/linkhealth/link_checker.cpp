/*
 * Checks a batch of links over the network within limits on time and load. start sorts the links
 * into one queue per host, schedule moves them from there to send while there is room, and each
 * answer ends in complete, which reports it and calls schedule again until nothing is left.
 * m_active holds the requests under way, and m_activePerHost has to be counted up and down with
 * it. stopAll raises m_run, by which work queued earlier can tell that its run is gone.
 */
#include "linkhealth/link_checker.h"

#include "models/log.h"
#include "models/user_agent.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The host a link's requests go to, its name and port; empty when it is no web link.
QString hostOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    // The default port is filled in, so an https link with ":443" and one without a port share a
    // queue and a limit.
    return url.host().toLower() + u':' + QString::number(url.port(scheme == u"https" ? 443 : 80));
}

} // namespace

LinkChecker::LinkChecker(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

LinkChecker::~LinkChecker()
{
    stopAll();
}

bool LinkChecker::start(const QList<Link> &links)
{
    if (m_running)
        return false;
    m_running = true;
    m_done = 0;
    m_total = static_cast<int>(links.size());
    QList<Link> notWeb;
    for (const Link &link : links) {
        const QString host = hostOf(QUrl(link.url.trimmed()));
        if (host.isEmpty()) {
            notWeb.append(link);
            continue;
        }
        // A host enters m_hosts only with its first link, so every listed host has a queue with
        // something in it, and schedule can dequeue without a test.
        QQueue<Link> &queue = m_waiting[host];
        if (queue.isEmpty())
            m_hosts.append(host);
        queue.enqueue(link);
    }
    // Results come after start has returned, also when no request is needed at all.
    QMetaObject::invokeMethod(
        this,
        [this, run = m_run, notWeb] {
            // A slot on checked may cancel the run, or even start another, in the middle of this
            // loop; m_run then differs from the captured value and the rest is dropped.
            for (const Link &link : notWeb) {
                if (m_run != run)
                    return;
                report(link, 0, LinkCheckResult::Failure::NotWebLink);
            }
            if (m_run == run)
                schedule();
        },
        Qt::QueuedConnection);
    return true;
}

void LinkChecker::cancel()
{
    if (!m_running)
        return;
    stopAll();
    Q_EMIT finished(true);
}

void LinkChecker::stopAll()
{
    m_running = false;
    ++m_run;
    m_waiting.clear();
    m_hosts.clear();
    // Aborting a reply can emit finished at once. As m_active is emptied first and each reply
    // disconnected, that cannot lead back into onFinished, and the loop walks a map nobody else
    // changes.
    const QHash<QNetworkReply *, Active> active = std::exchange(m_active, {});
    for (auto it = active.cbegin(); it != active.cend(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
        it->deadline->stop();
        it->deadline->deleteLater();
    }
    m_activePerHost.clear();
}

void LinkChecker::schedule()
{
    if (!m_running)
        return;
    // i moves on only past a host at its limit. With perHost 2, a host with five links sends two
    // and is then skipped until one completes; when a host is removed, i already points at the
    // next.
    for (qsizetype i = 0; i < m_hosts.size() && m_active.size() < m_limits.atOnce;) {
        const QString host = m_hosts.at(i);
        if (m_activePerHost.value(host) >= m_limits.perHost) {
            ++i;
            continue;
        }
        QQueue<Link> &queue = m_waiting[host];
        Active active;
        active.link = queue.dequeue();
        active.host = host;
        // The reference queue is invalid once its entry is removed, so it must not be used after
        // this block.
        if (queue.isEmpty()) {
            m_waiting.remove(host);
            m_hosts.removeAt(i);
        }
        ++m_activePerHost[host];
        // One limit over both requests of a link.
        active.deadline = new QTimer(this);
        active.deadline->setSingleShot(true);
        QTimer *deadline = active.deadline;
        // The search goes by timer, not by reply, because a second request with GET puts a new
        // reply under the same deadline.
        connect(deadline, &QTimer::timeout, this, [this, deadline] {
            for (auto it = m_active.begin(); it != m_active.end(); ++it) {
                if (it->deadline == deadline) {
                    // Set before the abort, which runs onFinished, where the flag is read. The
                    // entry is gone afterwards, so the loop has to end here.
                    it->timedOut = true;
                    it.key()->abort(); // finishes it at once
                    return;
                }
            }
        });
        deadline->start(m_limits.perLink);
        send(std::move(active));
    }
    // With no hosts waiting, the last replies may still be out, so both must be empty. m_running
    // falls before the signal, which lets a slot start the next run.
    if (m_active.isEmpty() && m_hosts.isEmpty()) {
        m_running = false;
        Q_EMIT finished(false);
    }
}

void LinkChecker::send(Active active)
{
    QNetworkRequest request(QUrl(active.link.url.trimmed()));
    request.setRawHeader("User-Agent", kUserAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_limits.redirects);
    QNetworkReply *reply = active.usingGet ? m_network->get(request) : m_network->head(request);
    if (active.usingGet) {
        // The status line is all a check needs: the body is not read.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A 301 is passed over, since the reply goes on to the redirect's target; 200 or 404
            // settles the link at once.
            if (status >= 200 && (status < 300 || status >= 400))
                complete(reply, status, LinkCheckResult::Failure::None);
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
    m_active.insert(reply, std::move(active));
}

void LinkChecker::onFinished(QNetworkReply *reply)
{
    const auto it = m_active.find(reply);
    if (it == m_active.end())
        return;
    using Failure = LinkCheckResult::Failure;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Comes first because a reply cut off by its deadline may already carry a status.
    if (it->timedOut)
        return complete(reply, 0, Failure::NoAnswer);
    // The record moves to the GET with its deadline and its place in the host's count, so neither
    // is touched. A 405 to the GET itself is reported as a status, which rules out a third
    // request.
    if (!it->usingGet && (status == 405 || status == 501)) {
        Active active = m_active.take(reply);
        reply->deleteLater();
        active.usingGet = true;
        send(std::move(active));
        return;
    }
    if (error == QNetworkReply::TooManyRedirectsError)
        return complete(reply, 0, Failure::TooManyRedirects);
    // Qt reports a 404 as a network error too, so the status has to be looked at before the error.
    if (status > 0)
        return complete(reply, status, Failure::None);
    qCDebug(lcNet) << "link check:" << reply->url() << reply->errorString();
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return complete(reply, 0, Failure::NameNotFound);
    case QNetworkReply::SslHandshakeFailedError:
        return complete(reply, 0, Failure::Certificate);
    default:
        return complete(reply, 0, Failure::NoAnswer);
    }
}

void LinkChecker::complete(QNetworkReply *reply, int status, LinkCheckResult::Failure failure)
{
    // Leaves m_active before the report, so that slots on checked see the place as free and
    // schedule can fill it.
    Active active = m_active.take(reply);
    reply->disconnect(this);
    // A GET still under way (its body is not wanted) is closed when it is deleted.
    reply->deleteLater();
    // Possibly in its own timeout: deleted later.
    active.deadline->stop();
    active.deadline->deleteLater();
    if (--m_activePerHost[active.host] == 0)
        m_activePerHost.remove(active.host);
    report(active.link, status, failure);
    // Needs the counts lowered above. After the last link this call emits finished, and if a slot
    // has cancelled the run it returns at once.
    schedule();
}

void LinkChecker::report(const Link &link, int status, LinkCheckResult::Failure failure)
{
    ++m_done;
    Q_EMIT checked({ link.referenceId, status, failure, Timestamp::now() });
}

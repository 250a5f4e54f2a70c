/*
 * Serves canned responses over loopback TCP, driven by socket signals, so the thread that owns the
 * server must run an event loop. Each connection collects bytes until a request head is complete,
 * then parses it, records it and answers from the route table. Every answer sent ends by closing
 * the connection, while a silent route leaves it open. Routes have to be set before the request
 * that needs them arrives.
 */
#include "stub_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

StubHttpServer::StubHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &StubHttpServer::accept);
    // Port 0 lets the system pick a free port, so parallel test runs do not collide; port()
    // reports the choice.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("stub server: cannot listen on 127.0.0.1");
}

quint16 StubHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl StubHttpServer::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(port()) + path);
}

void StubHttpServer::route(const QString &path, StubResponse response)
{
    m_routes.insert(path, std::move(response));
}

void StubHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Requests carry no body here: the head ends at the first blank line.
        auto buffer = std::make_shared<QByteArray>();
        // A head may arrive in several pieces, so the shared buffer keeps them between signals and
        // lives as long as this connection's handler.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Splitting at '\n' leaves a trailing '\r' on the lines, which trimmed() removes
            // below.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->remove(0, end + 4);
            Request request;
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // Recorded before answering, so unrouted and silent requests show up in requests()
            // too.
            m_requests.append(request);
            answer(socket, request);
        });
    }
}

void StubHttpServer::answer(QTcpSocket *socket, const Request &request)
{
    const QByteArray path = request.target.split('?').first();
    const auto found = m_routes.constFind(QString::fromUtf8(path));
    StubResponse response;
    if (found != m_routes.constEnd()) {
        response = *found;
    } else {
        response.status = 404;
        response.body = "not found";
    }
    if (response.silent)
        return;
    const bool headOnly = request.method == "HEAD";
    if (headOnly && response.headStatus > 0)
        response.status = response.headStatus;
    // The answer to HEAD has no body, whatever its Content-Length says.
    if (headOnly)
        response.byteInterval = std::chrono::milliseconds(0);

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Stub\r\n";
    // Taken from the full body even for HEAD, where no body follows.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);

    if (response.byteInterval.count() <= 0) {
        if (!headOnly)
            socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    // The timer is a child of the socket and dies with it if the client leaves early. The first
    // byte waits one interval: 3 bytes at 50 ms go out at 50, 100 and 150 ms, and the connection
    // closes at 200.
    auto *drip = new QTimer(socket);
    auto remaining = std::make_shared<QByteArray>(response.body);
    connect(drip, &QTimer::timeout, socket, [socket, drip, remaining] {
        if (remaining->isEmpty()) {
            drip->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(remaining->left(1));
        remaining->remove(0, 1);
    });
    drip->start(response.byteInterval);
}

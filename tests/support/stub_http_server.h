#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <utility>

class QTcpSocket;

// A canned answer of the stub server.
struct StubResponse
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Above zero: the body goes out one byte per interval, as from a very slow server.
    std::chrono::milliseconds byteInterval { 0 };
    // Accept the request and never answer it.
    bool silent = false;
    // Above zero: the status of the answer to HEAD, in place of `status`.
    int headStatus = 0;
};

// A small HTTP/1.1 server on 127.0.0.1 for tests: answers each path with its canned response
// (404 for any other) and records every request it receives.
class StubHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit StubHttpServer(QObject *parent = nullptr);

    [[nodiscard]] quint16 port() const;
    // "http://127.0.0.1:{port}" followed by path.
    [[nodiscard]] QUrl url(const QString &path = {}) const;

    // path is matched without its query.
    void route(const QString &path, StubResponse response);
    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void accept();
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QHash<QString, StubResponse> m_routes;
    QList<Request> m_requests;
};

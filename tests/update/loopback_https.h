/*
 * Serves prepared answers over real TLS on the loopback address, for tests of code that fetches
 * over HTTPS. A test makes the certificates first, hands them to the server, fills its routes and
 * gives the client clientTls() or authorityPath() so that it accepts the server. For each
 * connection the server collects the request head, looks up the path and writes what the route
 * describes, including stalled, cut and missing answers. It works through signals, so the event
 * loop of its thread has to run.
 */
#pragma once

#include "support/outside_tool.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A throwaway certificate authority and a certificate it signed for 127.0.0.1 and localhost, made
// with the openssl tool when a test needs them; none when the tool is missing.
struct LoopbackCertificates {
    // Removes the folder with the keys when this object goes, so authorityPath() holds only as
    // long as it lives.
    QTemporaryDir dir;
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;

    QString authorityPath() const { return dir.filePath(QStringLiteral("ca.pem")); }

    // Trusts the throwaway authority besides nothing else.
    QSslConfiguration clientTls() const
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // setCaCertificates replaces the default list instead of adding to it.
        tls.setCaCertificates({authority});
        return tls;
    }

    static std::shared_ptr<LoopbackCertificates> make()
    {
        auto certs = std::make_shared<LoopbackCertificates>();
        if (!certs->dir.isValid())
            return nullptr;
        const QString d = certs->dir.path() + u'/';
        QFile ext(d + QStringLiteral("server.ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return nullptr;
        // The client connects by IP address, so the certificate needs that address as an IP entry
        // among its alternative names; the common name would not do.
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
        // Closing writes the buffered text out before openssl reads the file in the last step.
        ext.close();
        // The nodes option leaves the keys unencrypted, so openssl asks for no passphrase and the
        // key can be read below without one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // The order matters: the third step signs server.csr from the second with ca.key from the
        // first.
        const QList<QStringList> steps{
            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                QStringList{QStringLiteral("-keyout"), d + QStringLiteral("ca.key"), QStringLiteral("-out"),
                            d + QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                            QStringLiteral("-subj"), QStringLiteral("/CN=Varnel Test Authority"),
                            QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                            QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            QStringList{QStringLiteral("req")} + ec +
                QStringList{QStringLiteral("-keyout"), d + QStringLiteral("server.key"), QStringLiteral("-out"),
                            d + QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
            QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), d + QStringLiteral("server.csr"),
                        QStringLiteral("-CA"), d + QStringLiteral("ca.pem"), QStringLiteral("-CAkey"),
                        d + QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                        d + QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-extfile"), d + QStringLiteral("server.ext")},
        };
        for (const QStringList& step : steps) {
            const std::optional<OutsideToolRun> run = runOutsideTool(QStringLiteral("openssl"), step);
            if (!run || run->exitCode != 0)
                return nullptr;
        }
        certs->authority = QSslCertificate::fromPath(d + QStringLiteral("ca.pem")).value(0);
        certs->server = QSslCertificate::fromPath(d + QStringLiteral("server.pem")).value(0);
        QFile key(d + QStringLiteral("server.key"));
        if (!key.open(QIODevice::ReadOnly))
            return nullptr;
        // The algorithm has to match the ec keys asked for above, or the key would be null.
        certs->serverKey = QSslKey(key.readAll(), QSsl::Ec);
        if (certs->authority.isNull() || certs->server.isNull() || certs->serverKey.isNull())
            return nullptr;
        return certs;
    }
};

// What the server answers for one path: LoopbackRoute::of(body), changed step by step.
struct LoopbackRoute {
    int status = 200;
    QByteArray body;
    // The Content-Length sent: the body's own unless announced; none sends no length and closes the
    // connection at the end of the body.
    std::optional<qint64> length = -1;
    QByteArray location;
    // Only this many bytes of the body are sent; the connection then stays open, silent.
    qint64 stallAfter = -1;
    // The connection is closed after the body even though a length was sent.
    bool closeAfter = false;
    // Nothing at all is answered; the connection stays open.
    bool silent = false;

    static LoopbackRoute of(QByteArray body)
    {
        LoopbackRoute r;
        r.body = std::move(body);
        return r;
    }
    // These return changed copies, so calls can be chained and a route kept as a base stays as it
    // was. of("abc").announcing(10).closing() announces ten bytes, sends three and closes: a
    // transfer cut short.
    LoopbackRoute withStatus(int s) const { return changed([&](LoopbackRoute& r) { r.status = s; }); }
    LoopbackRoute unannounced() const { return changed([](LoopbackRoute& r) { r.length = std::nullopt; }); }
    LoopbackRoute announcing(qint64 n) const { return changed([&](LoopbackRoute& r) { r.length = n; }); }
    LoopbackRoute redirectingTo(QByteArray to) const { return changed([&](LoopbackRoute& r) { r.location = to; }); }
    // The announced length stays that of the full body: ten bytes with stallingAfter(4) send a
    // length of 10 and four bytes. 0 sends the head alone.
    LoopbackRoute stallingAfter(qint64 n) const { return changed([&](LoopbackRoute& r) { r.stallAfter = n; }); }
    LoopbackRoute closing() const { return changed([](LoopbackRoute& r) { r.closeAfter = true; }); }
    LoopbackRoute silenced() const { return changed([](LoopbackRoute& r) { r.silent = true; }); }

private:
    template <typename F>
    LoopbackRoute changed(F f) const
    {
        LoopbackRoute r = *this;
        f(r);
        return r;
    }
};

// An HTTPS server on 127.0.0.1 in this process, answering each request from its table of routes
// (404 for the rest). It counts connections and sees when a client goes away.
class LoopbackHttps : public QObject {
public:
    explicit LoopbackHttps(const LoopbackCertificates& certs)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certs.server);
        tls.setPrivateKey(certs.serverKey);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(tls);
        // QSslServer reports a connection once its handshake is done, so connections counts no
        // client that gave up during it.
        connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
        // Port 0 lets the system choose a free one, so port() and origin() mean something only
        // from here on.
        server_.listen(QHostAddress::LocalHost, 0);
    }

    int port() const { return server_.serverPort(); }
    QString origin() const { return QStringLiteral("https://127.0.0.1:") + QString::number(port()); }

    // Read when a request arrives, so a test can change a route between requests; the key is the
    // request's path with its query.
    QMap<QString, LoopbackRoute> routes;
    QStringList requests;
    int connections = 0;
    // Counts only stalled or silent answers, where the server does not close the connection
    // itself.
    int closedByClient = 0;

private:
    void accept()
    {
        while (QTcpSocket* next = server_.nextPendingConnection()) {
            ++connections;
            auto* socket = static_cast<QSslSocket*>(next);
            auto buffer = std::make_shared<QByteArray>();
            auto answered = std::make_shared<bool>(false);
            connect(socket, &QSslSocket::disconnected, this, [this, socket, answered] {
                if (*answered && socket->property("stalled").toBool())
                    ++closedByClient;
                // Deleting it directly would destroy the socket inside its own signal.
                socket->deleteLater();
            });
            connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer, answered] {
                buffer->append(socket->readAll());
                // The head can arrive in pieces; nothing is answered before its closing blank
                // line, and what comes after the first request is ignored.
                if (*answered || !buffer->contains("\r\n\r\n"))
                    return;
                *answered = true;
                // For GET /a HTTP/1.1 the second word is /a; a line without one gives an empty
                // path instead of an error.
                const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QString path = QString::fromUtf8(first.value(1));
                requests << path;
                respond(socket, routes.value(path, LoopbackRoute::of("not here").withStatus(404)));
            });
        }
    }

    void respond(QSslSocket* socket, const LoopbackRoute& route)
    {
        if (route.silent) {
            socket->setProperty("stalled", true);
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Test\r\n";
        const bool withLength = route.length.has_value();
        // A negative length stands for the body's size, so announcing(0) still sends a 0.
        if (withLength)
            head += "Content-Length: " + QByteArray::number(*route.length >= 0 ? *route.length : route.body.size()) + "\r\n";
        if (!route.location.isEmpty())
            head += "Location: " + route.location + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        if (route.stallAfter >= 0) {
            socket->write(route.body.left(route.stallAfter));
            socket->setProperty("stalled", true);
            return;
        }
        socket->write(route.body);
        // Without a length the closing marks the end of the body, so it must happen;
        // disconnectFromHost first sends what is still buffered.
        if (!withLength || route.closeAfter)
            socket->disconnectFromHost();
    }

    QSslServer server_;
};

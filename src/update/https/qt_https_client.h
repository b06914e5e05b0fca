#pragma once

#include "update/https_client.h"

#include <QList>
#include <QPointer>
#include <QSslConfiguration>

#include <optional>

class Scheduler;
class UpdateHttpsGet;

// The update site over Qt's network module: one network manager per transfer, which goes with it and
// closes its connections. Built into the network module the program opens at the first fetch; tests
// link it directly.
class QtHttpsClient : public HttpsClient {
public:
    // tls: the certificates to trust; the system's (asked for at the first fetch: asking loads the
    // TLS backend) when not set.
    QtHttpsClient(Scheduler& scheduler, std::optional<QSslConfiguration> tls = std::nullopt);
    ~QtHttpsClient() override;

    std::function<void()> get(const GetRequest& request, GetHandlers handlers) override;

private:
    Scheduler& scheduler_;
    std::optional<QSslConfiguration> tls_;
    QList<QPointer<UpdateHttpsGet>> running_;
};

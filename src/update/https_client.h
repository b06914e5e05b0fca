#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// How one GET ended.
enum class GetOutcome {
    done,
    cancelled,
    unanswered, // no connection, a time-out, a TLS failure, a transfer cut short
    refused,    // the server answered with something we do not take: a status, a body over the cap
    local,      // the body could not be kept (the file could not be written)
};

struct GetHandlers {
    // After a 200 head, with the announced length or -1; false stops the transfer.
    std::function<bool(qint64 length)> head;
    // Every piece of the body in order; false stops the transfer.
    std::function<bool(const QByteArray& piece)> piece;
    // Once, at the end, however it came.
    std::function<void(GetOutcome, const QString& error)> end;
};

struct GetRequest {
    QUrl url;
    // Connecting, the response head and every later piece of the body must each come within this.
    std::chrono::milliseconds stall{5000};
    // The whole must be there within this, when set.
    std::optional<std::chrono::milliseconds> deadline;
    // A body (announced or received) larger than this is refused.
    qint64 cap = 0;
};

// The HTTPS side of the update steps. It lives in a module of its own that the program opens at the
// first fetch (https_module.h): Qt's network module and the dozen libraries it pulls in are then not
// mapped at every start, only when an update check runs.
class HttpsClient {
public:
    virtual ~HttpsClient() = default;

    // Starts a GET (no redirect followed, TLS errors never ignored, every phase bounded on the
    // scheduler); returns what cancels it, harmless once it ended. A client that goes cancels the
    // transfers still running.
    virtual std::function<void()> get(const GetRequest& request, GetHandlers handlers) = 0;
};

// The module's one entry point, by this name: a client on the scheduler that trusts the system's
// certificate authorities and those of the PEM files named (each null-terminated, the list ending
// with null).
using NewHttpsClient = HttpsClient* (*)(Scheduler* scheduler, const char* const* extraAuthorityFiles);
#define VARNEL_NEW_HTTPS_CLIENT "varnel_new_https_client"

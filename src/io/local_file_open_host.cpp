/*
 * Queues the files for the program and hands them out in order. The constructor and receive fill
 * waiting_, and deliverLater, called after each change that could allow a delivery, schedules
 * deliver once the handler is set, the start file was asked for and a path waits.
 */
#include "io/local_file_open_host.h"

#include <QDebug>

LocalFileOpenHost::LocalFileOpenHost(const QStringList& startFiles, Scheduler& scheduler) : scheduler_(scheduler)
{
    for (const QString& path : startFiles) {
        if (!isOpenableOrReported(path)) {
            qDebug().noquote() << QStringLiteral("[FileOpen] cannot be opened, skipped: ") + path;
        } else if (!startFile_) {
            startFile_ = path;
        } else {
            waiting_.push_back(path);
        }
    }
}

Pending<FileOpenHostReply> LocalFileOpenHost::invoke(const QString& method)
{
    if (method != QStringLiteral("takePendingOpen"))
        return Pending<FileOpenHostReply>::completed(FileOpenHostReply::missing());
    // A second call finds startFile_ empty and answers a null variant, which means none.
    const QVariant answer = startFile_ ? QVariant(*startFile_) : QVariant();
    startFile_.reset();
    asked_ = true;
    deliverLater();
    return Pending<FileOpenHostReply>::completed(FileOpenHostReply::of(answer));
}

void LocalFileOpenHost::setHandler(Handler handler)
{
    handler_ = std::move(handler);
    deliverLater();
}

void LocalFileOpenHost::receive(const QString& path)
{
    if (!isOpenableOrReported(path)) {
        qDebug().noquote() << QStringLiteral("[FileOpen] handed-over file cannot be opened: ") + path;
        return;
    }
    waiting_.push_back(path);
    deliverLater();
}

void LocalFileOpenHost::deliverLater()
{
    if (handler_ && asked_ && !waiting_.empty() && !tick_.active())
        tick_ = scheduler_.after(Scheduler::Duration(0), [this] { deliver(); });
}

// One file per turn, so each tab opens before the next file arrives.
void LocalFileOpenHost::deliver()
{
    // Comes first because deliverLater schedules nothing while tick_ is active.
    tick_.release();
    if (!handler_ || waiting_.empty())
        return;
    const QString path = waiting_.front();
    waiting_.pop_front();
    // The path is already off the queue and the next turn planned before the handler runs, so a
    // handler that leads back into receive or setHandler finds a consistent state.
    deliverLater();
    handler_(QStringLiteral("openFile"), QVariant(path));
}

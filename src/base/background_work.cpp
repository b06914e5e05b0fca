#include "base/background_work.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

ThreadPoolWork::ThreadPoolWork() : receiver_(std::make_unique<QObject>()), pool_(std::make_unique<QThreadPool>())
{
    pool_->setMaxThreadCount(2);
}

ThreadPoolWork::~ThreadPoolWork()
{
    // The threads end before the receiver their answers are posted to.
    pool_->waitForDone();
    pool_.reset();
    receiver_.reset();
}

void ThreadPoolWork::start(std::function<void()> work, std::function<void()> done)
{
    QObject* receiver = receiver_.get();
    pool_->start([receiver, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // A call posted to the receiver's thread; dropped if the receiver goes first.
        QMetaObject::invokeMethod(receiver, std::move(done), Qt::QueuedConnection);
    });
}

#pragma once

// The process's resident memory as the kernel counts it: everything counts, whoever allocates it
// (the toolkit's strings bypass operator new, threads have heaps of their own).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <malloc.h>

#include <cstring>

// One measurement: made at its start, with the heap's free memory given back to the system and the
// kernel's high-water mark of the resident set reset, so that the peak is this measurement's own.
class ProcessMemory {
public:
    ProcessMemory()
    {
        malloc_trim(0);
        if (QFile refs(QStringLiteral("/proc/self/clear_refs")); refs.open(QIODevice::WriteOnly))
            refs.write("5");
        startKb_ = statusKb("VmRSS:");
    }

    double startMb() const { return double(startKb_) / 1024.0; }
    // Resident now.
    static double residentMb() { return double(statusKb("VmRSS:")) / 1024.0; }
    // The most resident at any moment since the start.
    static double peakMb() { return double(statusKb("VmHWM:")) / 1024.0; }
    // How far the peak rose above the start.
    double grownMb() const { return peakMb() - startMb(); }

private:
    static long statusKb(const char* field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith(field))
                return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
        }
        return 0;
    }

    long startKb_ = 0;
};

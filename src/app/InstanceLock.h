#pragma once

#include <QString>

namespace kordan {

// Admits one running copy of the program per data folder: an exclusive lock on a file named
// after the program's instance name, beside the store, held for the whole run. The system drops the
// lock when the process ends, however it ends, so a crashed copy never blocks the next start.
class InstanceLock {
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    static constexpr const char* Name = "{57437B54-92A5-4309-ADA9-AD40FA0F5B0A}";

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock in folder dir (created if missing).
    Result acquire(const QString& dir);
    void release();

    static QString fileName() { return QString(Name) + ".lock"; }

private:
    int fd_ = -1;
};

} // namespace kordan

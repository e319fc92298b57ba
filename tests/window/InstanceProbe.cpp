// A stand-in for a copy of the program at start-up, for the single-instance tests.
//   instance_probe hold DIR   takes the lock, prints "held" and waits to be killed
//   instance_probe check DIR  runs the start-up check, prints the message box it would show
//                             and exits 0 when this copy may run, 1 otherwise
#include "app/InstanceLock.h"
#include "app/Prompt.h"
#include "window/ProgramEntry.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

class PrintingPrompt : public kordan::Prompt {
public:
    void information(const QString& t, const QString& c) override { print("information", t, c); }
    void warning(const QString& t, const QString& c) override { print("warning", t, c); }
    void error(const QString& t, const QString& c) override { print("error", t, c); }
    bool question(const QString& t, const QString& c) override {
        print("question", t, c);
        return false;
    }

private:
    static void print(const char* kind, const QString& text, const QString& caption) {
        std::printf("%s|%s|%s\n", kind, caption.toUtf8().constData(), text.toUtf8().constData());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = argv[1];
    const QString dir = QString::fromLocal8Bit(argv[2]);
    kordan::InstanceLock lock;
    if (mode == "hold") {
        if (lock.acquire(dir) != kordan::InstanceLock::Result::Acquired)
            return 3;
        std::printf("held\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    PrintingPrompt prompt;
    return kordan::admitThisCopy(lock, dir, prompt) ? 0 : 1;
}

#pragma once

// What the SynchroClock tab's tests share: the log as its runs and a clock's remembered ERDs.
#include "devices/DeviceTime.h"
#include "sim/DS1994.h"

#include <QColor>
#include <QDateTime>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <ostream>
#include <vector>

namespace kordan::test {

// One run of equal format as the log shows it.
struct LogRun {
    QString text;
    bool bold = false;
    QColor colour;
    bool operator==(const LogRun& o) const {
        return text == o.text && bold == o.bold && colour == o.colour;
    }
};

inline std::ostream& operator<<(std::ostream& os, const LogRun& r) {
    return os << '"' << r.text.toStdString() << "\" bold=" << r.bold << " "
              << r.colour.name().toStdString();
}

inline std::vector<std::vector<LogRun>> runs(const QTextEdit& edit) {
    std::vector<std::vector<LogRun>> lines;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
        std::vector<LogRun> line;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            line.push_back({f.text(), f.charFormat().fontWeight() >= QFont::Bold,
                            f.charFormat().foreground().color()});
        }
        lines.push_back(line);
    }
    return lines;
}

inline const QColor Blue(0, 0, 255);
inline const QColor Red(255, 0, 0);

// The ERD numbers in the first slots, the touch counter and the marker, as an ERD leaves them.
inline void remember(sim::DS1994& d, std::initializer_list<uint32_t> erds) {
    int k = 0;
    for (uint32_t e : erds) {
        for (int i = 0; i < 3; ++i)
            d.memory()[size_t(4 * k + i)] = uint8_t(e >> (8 * i));
        d.memory()[size_t(4 * k + 3)] = 0x07;
        ++k;
    }
    auto regs = d.registers();
    regs[0x12] = uint8_t(k);
    regs[0x13] = 0;
    regs[0x16] = 0xAA;
    regs[0x17] = 0x01;
    d.setRegisters(regs);
}

// The device count for the PC's present time.
inline uint32_t countNow(const QDateTime& epoch) {
    return uint32_t(devices::wallClockSeconds(epoch, QDateTime::currentDateTime()));
}

// Seconds the device time shown lags behind the PC time shown, both read as wall clocks.
inline int64_t clockLag(const QDateTime& epoch, const QDateTime& device, const QDateTime& pc) {
    return devices::wallClockSeconds(epoch, pc) - devices::wallClockSeconds(epoch, device);
}

} // namespace kordan::test

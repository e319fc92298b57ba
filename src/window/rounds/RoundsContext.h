#pragma once

// What the rounds tab needs from the program, given once when the tab is made: the open
// store, the registers, the clock, the message boxes and the print and save steps.
#include <QDateTime>
#include <QString>
#include <functional>

class QFileDialog;

namespace kordan {
class Prompt;
class Progress;
namespace store {
class Database;
class Register;
} // namespace store
namespace reports {
class ReportTable;
struct ReportSettings;
} // namespace reports
} // namespace kordan

namespace kordan::window {

struct RoundsContext {
    // The open store, or null.
    std::function<store::Database*()> database;
    // Whether the open store may only be read (another installation's).
    std::function<bool()> readOnly;
    // The registers of marks and ERDs as loaded from the open store.
    store::Register* marks = nullptr;
    store::Register* erds = nullptr;
    Prompt* prompt = nullptr;
    // The wait window, or null.
    std::function<Progress*()> wait;
    // The PC's clock: the last three days and the rounds still ahead.
    std::function<QDateTime()> clock;
    // Shows a file dialog; the file chosen, or empty when cancelled.
    std::function<QString(QFileDialog*)> execFileDialog;
    // Print and save a report as the other grids are printed and saved.
    std::function<void(const reports::ReportTable&, const reports::ReportSettings&)> print;
    std::function<void(const reports::ReportTable&, const reports::ReportSettings&)> save;
};

} // namespace kordan::window

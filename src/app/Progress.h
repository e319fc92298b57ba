#pragma once

#include <QString>
#include <functional>

namespace kordan {

// The progress of a long operation: the wait window in the program, a recorder in tests.
// Its rules: a bar that is shown or advanced has a maximum above 0, and its position stays
// within 0..maximum. An operation that breaks them has counted its steps wrong; see
// progressrule below.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(const QString& caption, const QString& step, int maximum) = 0;
    virtual void setStep(const QString& step) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void advance(int by = 1) = 0;
    virtual void finish() = 0;
};

// Progress that goes nowhere: where no wait window is shown.
class NoProgress : public Progress {
public:
    void start(const QString&, const QString&, int) override {}
    void setStep(const QString&) override {}
    void setMaximum(int) override {}
    void setPosition(int) override {}
    void advance(int) override {}
    void finish() override {}
};

// The check of the progress rules shared by every Progress. A broken rule is reported to
// the handler (the program logs a warning, the tests fail) and the value is held in range,
// so the user still sees a sane bar.
namespace progressrule {

using Handler = std::function<void(const QString& broken)>;

// Sets the handler of broken rules and returns the one it replaces; an empty handler
// restores the default, a warning in the program's log.
Handler setHandler(Handler handler);

// The maximum of a bar being shown: reported when below 1.
void checkMaximum(int maximum);

// A new position of a bar with the given maximum: reported when outside 0..maximum (or the
// maximum is below 1), returned held in that range.
int checkedPosition(int position, int maximum);

} // namespace progressrule

} // namespace kordan

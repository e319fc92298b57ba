#pragma once

#include "app/Progress.h"
#include "window/OperationFrame.h"

#include <QDialog>
#include <optional>

class QLabel;
class QProgressBar;

namespace kordan {

// The modeless progress window of long operations. The caller sets the caption and the
// step text; the bar advances per step and pending window events run so that it paints.
class TFWait : public QDialog, public Progress {
    Q_OBJECT
public:
    explicit TFWait(QWidget* parent = nullptr);

    void start(const QString& caption, const QString& step, int maximum) override;
    void setStep(const QString& step) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void advance(int by = 1) override;
    void finish() override;
    // Tells the user that the program closes once the operation has ended.
    void closePending();

    QLabel* LIteration;
    QProgressBar* PBShow;
    QLabel* Label2;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void paintNow();
    // From start to finish an operation is running.
    std::optional<RunningOperation> running_;
};

} // namespace kordan

#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace kordan {

// The port dialog: detect the adapter's port, give its number by hand, or switch it off.
// It lives for the whole run, so its controls keep their state between showings.
class TFPort : public QDialog {
    Q_OBJECT
public:
    explicit TFPort(QWidget* parent = nullptr);

    void RBAutoClick();
    void RBHandleClick();
    void RBPortOffClick();
    void EPortIndexChange();

    // Checks a radio button the way a click does, running its handler.
    void check(QRadioButton* rb);

    QGroupBox* GBPort;
    QRadioButton* RBAuto;
    QRadioButton* RBHandle;
    QLineEdit* EPortIndex;
    QRadioButton* RBPortOff;
    QToolButton* BApply;
    QToolButton* BCancel;
};

} // namespace kordan

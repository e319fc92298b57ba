#pragma once

#include <QDialog>

class QLabel;
class QToolButton;

namespace kordan {

struct VersionInfo;

// The about box: the program's picture and its version facts.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget* parent = nullptr);

    // L1 = description and product version, L2 = comments, L3 = file version, L4 = notice.
    void showVersion(const VersionInfo& v);

    QLabel* ImgAbout;
    QLabel* L1;
    QLabel* L2;
    QLabel* L3;
    QLabel* L4;
    QToolButton* BOk;

protected:
    // Enter closes the window, as "OK" does.
    void keyPressEvent(QKeyEvent* e) override;
};

// The program's picture: a touch memory button on its holder.
QPixmap programPicture(const QSize& size);

} // namespace kordan

/*
 * Shows the scenario's devices and lets a person put one on the reader or lift it off. Each action
 * calls ReaderSim and then refresh, which rebuilds the list from ReaderSim's entries. Placing also
 * arms SwapTimer, whose settled signal calls refresh again once a swap ends, so the window stays
 * current without polling.
 */
#include "sim/app/SimWindow.h"

#include "sim/app/ReaderSim.h"
#include "sim/app/SwapTimer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kordan::sim {

SimWindow::SimWindow(ReaderSim& reader, SwapTimer& swaps, const QString& link, QWidget* parent)
    : QWidget(parent), reader_(reader), swaps_(swaps) {
    setWindowTitle(QString::fromUtf8("Симулятор считывателя"));
    auto* info = new QLabel(QString::fromUtf8("Адаптер: %1").arg(link), this);
    info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list_ = new QListWidget(this);
    list_->setObjectName("devices");
    list_->setMinimumSize(520, 220);
    place_ = new QPushButton(QString::fromUtf8("Приложить к считывателю"), this);
    place_->setObjectName("place");
    lift_ = new QPushButton(QString::fromUtf8("Убрать со считывателя"), this);
    lift_->setObjectName("lift");
    status_ = new QLabel(this);
    status_->setObjectName("status");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(place_);
    buttons->addWidget(lift_);
    buttons->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addWidget(list_, 1);
    v->addLayout(buttons);
    v->addWidget(status_);

    connect(place_, &QPushButton::clicked, this, &SimWindow::placeSelected);
    connect(list_, &QListWidget::itemDoubleClicked, this, &SimWindow::placeSelected);
    connect(lift_, &QPushButton::clicked, this, &SimWindow::liftDevice);
    connect(&swaps_, &SwapTimer::settled, this, &SimWindow::refresh);
    refresh();
}

void SimWindow::refresh() {
    // The selected row is kept across the rebuild; with no selection the first row is chosen.
    const int row = list_->currentRow();
    list_->clear();
    for (const ReaderSim::Entry& e : reader_.entries()) {
        // The type is left-aligned in 8 characters, then ROM and id; the id is also kept in
        // Qt::UserRole so placing does not depend on the shown text.
        QString text = QString("%1   %2   %3").arg(e.type, -8).arg(e.rom, e.id);
        if (!e.note.isEmpty())
            text += " - " + e.note;
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, e.id);
        if (e.id == reader_.placed()) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
    list_->setCurrentRow(row < 0 ? 0 : row);
    // A pending swap takes precedence over the placed device in the status line.
    if (!reader_.pending().isEmpty())
        status_->setText(QString::fromUtf8("Смена устройства: %1").arg(reader_.pending()));
    else if (reader_.placed().isEmpty())
        status_->setText(QString::fromUtf8("Считыватель пуст"));
    else
        status_->setText(QString::fromUtf8("На считывателе: %1").arg(reader_.placed()));
    // Lift is enabled while a device lies on the reader or a swap is pending.
    lift_->setEnabled(!reader_.placed().isEmpty() || !reader_.pending().isEmpty());
}

void SimWindow::placeSelected() {
    if (QListWidgetItem* item = list_->currentItem()) {
        const QString why = reader_.place(item->data(Qt::UserRole).toString());
        if (!why.isEmpty())
            QMessageBox::warning(this, windowTitle(), why);
        // watch itself does nothing when no device is pending.
        swaps_.watch();
    }
    refresh();
}

void SimWindow::liftDevice() {
    reader_.lift();
    refresh();
}

} // namespace kordan::sim

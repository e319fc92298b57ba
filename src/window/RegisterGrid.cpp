/*
 * Builds and keeps up the register grids: a table view over a Register model, helpers that fit its
 * column widths and row heights to the text, select a row and run code on resize, and the search
 * bar and page layout around it. fitRegisterRows recomputes the heights after column 2 changes
 * width or the register changes. SearchBar asks the register for a matching row and selects it
 * through selectRegisterRow.
 */
#include "window/RegisterGrid.h"

#include "store/Register.h"
#include "store/StoreTexts.h"
#include "window/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kordan::window {

using namespace kordan::store;

namespace {

constexpr int HeaderHeight = 21;
constexpr int NumberWidth = 120;
constexpr int TextMargin = 180;
constexpr int EmptyIndexWidth = 20;

// Event filter owned by the watched widget, so it is deleted with it; it calls what_ on each
// resize and then lets the event go on as usual.
class ResizeHook : public QObject {
public:
    ResizeHook(QWidget* w, std::function<void()> what) : QObject(w), what_(std::move(what)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            what_();
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> what_;
};

int oneLineHeight(const QTableView* grid) {
    // The font's line height plus 6 pixels is the height of a one-line row.
    return grid->fontMetrics().height() + 6;
}

} // namespace

QTableView* registerGrid(QWidget* parent, const char* name, Register* reg) {
    auto* g = new QTableView(parent);
    ui::name(g, name, parent->accessibleName()); // heard as its page's caption
    g->setModel(reg);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(true);
    g->setToolTip(QString::fromUtf8(texts::GridHint));
    g->verticalHeader()->hide();
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    g->verticalHeader()->setDefaultSectionSize(oneLineHeight(g));
    g->horizontalHeader()->setFixedHeight(HeaderHeight);
    g->horizontalHeader()->setHighlightSections(false);
    g->horizontalHeader()->setStretchLastSection(false);
    g->horizontalHeader()->setMinimumSectionSize(EmptyIndexWidth);
    // Column 0 starts at the empty width; sizeNumberColumn widens it once the register has rows.
    g->setColumnWidth(1, NumberWidth);
    g->setColumnWidth(0, EmptyIndexWidth);
    return g;
}

void fitRegisterColumns(QTableView* grid, const Register& reg) {
    // Example: a grid 600 pixels wide gives column 2 a width of 420; a grid narrower than 180
    // pixels gives it 0 rather than a negative width.
    grid->setColumnWidth(2, std::max(0, grid->width() - TextMargin));
    fitRegisterRows(grid, reg);
}

void fitRegisterRows(QTableView* grid, const Register& reg) {
    const int line = oneLineHeight(grid);
    grid->verticalHeader()->setDefaultSectionSize(line);
    const QFontMetrics fm = grid->fontMetrics();
    // Room for the text is column 2 less 8 pixels; widest is the font's widest character, kept at
    // least 1.
    const int room = grid->columnWidth(2) - 8;
    const int widest = std::max(1, fm.maxWidth());
    for (int row = 0; row < reg.size(); ++row) {
        const QString& text = reg.at(row).text;
        // Most texts are short enough to fit however wide their letters are.
        const bool tall = text.contains(u'\n') ||
                          (text.size() * widest > room && fm.horizontalAdvance(text) > room);
        // Example: with room 392 and widest 12, a 30-character text (360) stays one line without
        // being measured; a 40-character text (480) is measured, and its row grows only when it is
        // wider than 392. A one-line row is set again only when its height differs.
        if (tall)
            grid->resizeRowToContents(row);
        else if (grid->rowHeight(row) != line)
            grid->setRowHeight(row, line);
    }
}

void sizeNumberColumn(QTableView* grid, const Register& reg) {
    if (reg.empty()) {
        grid->setColumnWidth(0, EmptyIndexWidth);
        return;
    }
    // The widest number is the last one; the header is part of the contents.
    const QFontMetrics fm = grid->fontMetrics();
    // Example: 250 rows give the width of "250" plus 12 pixels, unless the header title plus 12 is
    // wider.
    const int digits = fm.horizontalAdvance(QString::number(reg.size())) + 12;
    const int header = fm.horizontalAdvance(QString::fromUtf8(texts::RowNumberTitle)) + 12;
    grid->setColumnWidth(0, std::max(digits, header));
}

void selectRegisterRow(QTableView* grid, int row) {
    const QModelIndex index = grid->model()->index(row, 0);
    grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    grid->scrollTo(index);
}

void onResize(QWidget* widget, std::function<void()> what) {
    // The hook is owned by widget, so nothing here keeps or frees it.
    new ResizeHook(widget, std::move(what));
}

SearchBar::SearchBar(QWidget* parent, const char* name, QTableView* grid, Register* reg)
    : QWidget(parent), grid_(grid), reg_(reg) {
    ui::name(this, name);
    auto* label = new QLabel(QString::fromUtf8(texts::FindLabel), this);
    Text = new QLineEdit(this);
    label->setBuddy(Text);
    ui::name(Text, (QByteArray(name) + "Text").constData());
    Next = new QPushButton(QString::fromUtf8(texts::FindNext), this);
    ui::name(Next, (QByteArray(name) + "Next").constData(), Next->text());
    Previous = new QPushButton(QString::fromUtf8(texts::FindPrevious), this);
    ui::name(Previous, (QByteArray(name) + "Previous").constData(), Previous->text());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 0);
    row->addWidget(label);
    row->addWidget(Text, 1);
    row->addWidget(Next);
    row->addWidget(Previous);
    Result = new QLabel(this);
    ui::name(Result, (QByteArray(name) + "Result").constData());
    QPalette red = Result->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Result->setPalette(red);
    row->addWidget(Result);

    connect(Next, &QPushButton::clicked, this, [this] { find(true); });
    connect(Previous, &QPushButton::clicked, this, [this] { find(false); });
    connect(Text, &QLineEdit::returnPressed, this, [this] { find(true); });
    // Any change of the search text clears an earlier not-found message.
    connect(Text, &QLineEdit::textChanged, Result, &QLabel::clear);
}

bool SearchBar::find(bool forward) {
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    // With no current row the search is started from -1 going forward or 0 going back; otherwise
    // from the current row.
    int from = current.isValid() ? current.row() : (forward ? -1 : 0);
    const int row = reg_->findText(Text->text(), from, forward);
    if (row < 0) {
        // No match clears the selection and shows the not-found text, also set as the label's
        // accessible name so that it is heard.
        grid_->selectionModel()->clearSelection();
        Result->setText(QString::fromUtf8(texts::NothingFound));
        Result->setAccessibleName(Result->text());
        return false;
    }
    Result->clear();
    selectRegisterRow(grid_, row);
    return true;
}

// The grid takes all spare height above the search bar; the left column takes all spare width, the
// button column only what it needs.
QVBoxLayout* registerPage(QWidget* page, QTableView* grid, SearchBar* search) {
    auto* left = new QVBoxLayout;
    left->addWidget(grid, 1);
    left->addWidget(search);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(8, 8, 8, 8);
    row->addLayout(left, 1);
    row->addLayout(buttons);
    return buttons;
}

} // namespace kordan::window

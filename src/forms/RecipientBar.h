#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace mail {
class RecipientFilterModel;
class RecipientListModel;
}  // namespace mail
namespace Ui {
class RecipientBar;
}

// The commands over the composition window's recipient list: a find box that shows only
// the clients whose name or address holds the text typed, Tick all / Untick all / Invert
// over the whole list, Tick shown / Untick shown over what the find shows, and the count
// "k of n ticked", and "Show ticked only", which lists just the clients a run would mail.
// It also makes the list itself quicker to tick: a click anywhere in a
// row's tick column toggles that row, and Space toggles every selected row.
//
// The bar puts its find model between `list` and `recipients`; the ticks stay in
// `recipients`, which is what a send run reads. Laid out in RecipientBar.ui: the find box
// takes the spare width and is never narrower than its placeholder; Ctrl+F goes to it.
class RecipientBar : public QWidget {
    Q_OBJECT
public:
    RecipientBar(mail::RecipientListModel* recipients, QTableView* list, QWidget* parent = nullptr);
    ~RecipientBar() override;

    QLineEdit* edtFind = nullptr;
    QPushButton* btnTickShown = nullptr;
    QPushButton* btnUntickShown = nullptr;
    QPushButton* btnTickAll = nullptr;
    QPushButton* btnUntickAll = nullptr;
    QPushButton* btnInvert = nullptr;
    QCheckBox* chkTickedOnly = nullptr;  // "Show ticked only"
    QLabel* lblTicked = nullptr;         // "k of n ticked"

    mail::RecipientFilterModel* shownRecipients() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;  // a new font: the find box measured again

private:
    void fitFindBoxToItsPlaceholder();
    bool handleListClick(QEvent* event);
    bool handleListKey(QEvent* event);
    void toggleSelectedRows();
    void showTickCount(int ticked, int total);

    std::unique_ptr<Ui::RecipientBar> form_;
    mail::RecipientListModel* recipients_;
    QTableView* list_;
    QWidget* listViewport_ = nullptr;  // the list's viewport, whose clicks the bar watches
    mail::RecipientFilterModel* shown_;
};

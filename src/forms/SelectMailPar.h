#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QListWidget;
class QListWidgetItem;
class QPushButton;
namespace Ui {
class TfrmSelectEmailPar;
}

// The placeholder picker: four buttons, three of which close it with their caption as the
// chosen parameter; below them, when the mailing can use more placeholders (the client
// table's other columns, the first and last name), a list of their captions, any of which
// closes it the same way. Laid out in SelectMailPar.ui; each button has its mnemonic (Alt+F,
// D, T, C).
class TfrmSelectEmailPar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectEmailPar(const QStringList& moreCaptions = {}, QWidget* parent = nullptr);
    ~TfrmSelectEmailPar() override;

    QPushButton* Button4 = nullptr;  // "Full Name"
    QPushButton* Button1 = nullptr;  // "Date"
    QPushButton* Button3 = nullptr;  // "Time"
    QPushButton* Button2 = nullptr;  // "Cancel"
    QListWidget* lstMore = nullptr;  // the further placeholders; none without any

    // The caption of the button that closed the picker with OK; empty before that.
    QString ChosenParameter;

    void Button1Click(QPushButton* clicked);
    void Button2Click();
    void MoreChosen(const QListWidgetItem* item);

protected:
    // No button answers to Escape or Enter; the frame's close button cancels.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addMoreList(const QStringList& moreCaptions);
    std::unique_ptr<Ui::TfrmSelectEmailPar> form_;
};

// Set while SelectEmailParameter shows the picker.
extern TfrmSelectEmailPar* frmSelectEmailPar;

// Shows the picker modally: "Full Name", "Date" or "Time", one of `moreCaptions`, or an empty
// text when it was cancelled or closed. An error while the picker is created is swallowed;
// the result is then empty.
QString SelectEmailParameter(const QStringList& moreCaptions = {});

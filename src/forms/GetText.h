#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TfrmGetText;
}
class QFrame;
class QLineEdit;
class QPushButton;

// The one-line question: a small modal dialog whose title carries the question, an edit,
// "Save" and "Cancel". Enter in the edit acts as Save, Escape as Cancel. Laid out in
// GetText.ui; its fixed size is the designed one, or larger when a font needs more.
class TfrmGetText : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetText(QWidget* parent = nullptr);
    ~TfrmGetText() override;

    QFrame* Panel2 = nullptr;
    QLineEdit* dbeText = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;  // Save
    QPushButton* Button2 = nullptr;  // Cancel

    // What Save took from the edit, exactly as typed; empty until then.
    QString EnteredText;

    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;  // runs FormShow

private:
    void FormCreate();
    void FormShow();
    std::unique_ptr<Ui::TfrmGetText> form_;
};

// The dialog while it is open.
extern TfrmGetText* frmGetText;

// Asks for one line of text under the title `caption`, the edit holding `initial` (selected,
// so that typing replaces it). Returns what was typed after Save (Enter included), or empty
// text after Cancel or when the dialog could not be shown.
QString PromptForText(const QString& caption, const QString& initial = {});

#pragma once

#include "platform/os/MachineSettings.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TDBLoginFRM;
}

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The database location dialog: asks for the database file when the stored path is missing
// or does not open. "Activate" stores the path (for the machine, or for the user alone when
// the machine's settings cannot be written, and then says so) and closes; "Exit" closes
// without storing.
// Whichever way it closes, the caller reads edDBPath afterwards. Laid out in
// uDatabaseLoginFRM.ui; its fixed size is the designed one, or larger when a font or a
// language needs more.
class TDBLoginFRM : public QDialog {
    Q_OBJECT
public:
    explicit TDBLoginFRM(QWidget* parent = nullptr);
    ~TDBLoginFRM() override;

    QLabel* cxImage1 = nullptr;
    QGroupBox* cxGroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edDBPath = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // Name filter of the file-open dialog behind "...".
    static constexpr const char* kOpenDialogFilter = "*.mdb";
    // Background of the path edit after "Activate" found it empty, over the edit's colours.
    static QColor missingValueColour(const QPalette& colours);

    void cxButton1Click();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;  // runs FormShow

private:
    void FormCreate();
    void FormShow();
    void takeControls();
    void tellWhereKept(os::MachineSettings::Kept kept);
    std::unique_ptr<Ui::TDBLoginFRM> form_;
};

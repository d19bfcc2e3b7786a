#pragma once

#include "BoxLog.h"
#include "ScratchDatabase.h"

#include "forms/GetText.h"
#include "forms/Main.h"
#include "forms/SetUp.h"
#include "mail/MailSettings.h"
#include "platform/os/MachineSettings.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Answers the text prompt when it opens: types `text` and presses Save (or Enter), or
// presses Cancel. Looks for the prompt a bounded number of times; remembers whether it
// was asked and under which title.
class PromptAnswer : public QObject {
public:
    enum class Action { Save, Enter, Cancel };

    PromptAnswer(Action action, QString text = {}) : action_(action), text_(std::move(text)) {
        QTimer::singleShot(0, this, [this] { tryAnswer(); });
    }

    bool asked = false;
    QString title;
    QString editTextWhenShown;

private:
    void tryAnswer() {
        if (!frmGetText || !frmGetText->isVisible()) {
            if (++tries_ < 500) QTimer::singleShot(10, this, [this] { tryAnswer(); });
            return;
        }
        asked = true;
        title = frmGetText->windowTitle();
        editTextWhenShown = frmGetText->dbeText->text();
        frmGetText->dbeText->setText(text_);
        switch (action_) {
        case Action::Save: frmGetText->Button1->click(); break;
        case Action::Enter: QTest::keyClick(frmGetText->dbeText, Qt::Key_Return); break;
        case Action::Cancel: frmGetText->Button2->click(); break;
        }
    }

    Action action_;
    QString text_;
    int tries_ = 0;
};

// A main window over a fresh database file, the echo host on loopback, scripted message
// boxes and an empty settings cache. The settings window is opened by the test.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(configDir_.isValid());
        qputenv("XDG_CONFIG_DIRS", configDir_.path().toUtf8());
        ASSERT_TRUE(os::MachineSettings::writeString("EchoHost", "127.0.0.1"));
        startScriptedBoxes();
        mail::MailSettings = {};
        main_ = std::make_unique<TfrmMain>();
        main_->con.setConnectionString(file.connectionText());
        main_->con.open();
    }

    void TearDown() override {
        if (window && window->isVisible()) {
            ui::MessageBoxes::queueAnswer(ui::Answer::No);
            window->close();
        }
        window.reset();
        main_.reset();
        ui::MessageBoxes::clearShown();
    }

    // Opens the settings window, not modal, so that the test can work it. Its reachability
    // check is the main window's unless the test gives another.
    TfrmSetUp& openWindow(std::function<bool()> checkInternet = {}) {
        if (!checkInternet) checkInternet = [this] { return main_->CheckInternetConnection(); };
        window = std::make_unique<TfrmSetUp>(main_->con, main_->Img, std::move(checkInternet));
        window->show();
        return *window;
    }

    testsupport::ScratchDatabase file;
    std::unique_ptr<TfrmSetUp> window;

private:
    QTemporaryDir configDir_;
    std::unique_ptr<TfrmMain> main_;
};

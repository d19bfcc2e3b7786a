#pragma once

#include "BoxLog.h"
#include "ScratchDatabase.h"

#include "forms/Main.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

// The main window over a fresh database file, as the program has it once started: machine
// settings of the test's own, message boxes and file dialogs answered by script.
class MainWindowOverFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(configDir_.isValid());
        qputenv("XDG_CONFIG_DIRS", configDir_.path().toUtf8());
        ui::MessageBoxes::setScripted(true);
        ui::MessageBoxes::clearShown();
        ui::FileDialogs::reset();
        main_ = std::make_unique<TfrmMain>();
    }

    void TearDown() override {
        main_.reset();
        ui::MessageBoxes::clearShown();
        ui::FileDialogs::reset();
    }

    // Stores `clients` in the file and connects the main window to it.
    void connectTo(const QList<testsupport::Client>& clients = {}) {
        file.addClients(clients);
        main_->con.setConnectionString(file.connectionText());
        main_->con.open();
    }

    TfrmMain& mainWindow() const { return *main_; }

    testsupport::ScratchDatabase file;

private:
    QTemporaryDir configDir_;
    std::unique_ptr<TfrmMain> main_;
};

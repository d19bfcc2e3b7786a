#pragma once

#include "MainWindowOverFile.h"

#include "forms/ClientAdd.h"
#include "platform/dbui/DbGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <memory>

using testsupport::Client;

// The grid's own question; the other kinds of box come with the settings tests' box log.
inline Box okCancel(const QString& text) { return {ui::BoxKind::OkCancel, text}; }

inline const QString kNameMissing = "There must be a full name entered before saving";
inline const QString kEmailMissing = "There must be an email address entered before saving";
inline const QString kEmailInvalid = "The email address is not valid, please try again";
inline const QString kSaved = "Client records saved";
inline const QString kDeleteQuestion =
    "Are you sure you want to delete the selected client record?";
inline const QString kCloseQuestion = "Do you want to save your record changes?";
inline const QString kGridDeleteQuestion = "Delete record?";

constexpr int kNameColumn = 0;
constexpr int kEmailColumn = 1;

// A main window over a fresh database file and the client window over it, shown (not
// modal) and active, with every message box answered by script.
class ClientWindowTest : public MainWindowOverFile {
protected:
    // Every case opens the window as at a first start, whatever an earlier case in the same
    // process left behind.
    void SetUp() override {
        QSettings(QSettings::UserScope, "ORVESSA", "Tessaly").remove("ClientAdd");
        MainWindowOverFile::SetUp();
    }
    void TearDown() override {
        if (window && window->isVisible()) {
            ui::MessageBoxes::clearShown();
            ui::MessageBoxes::queueAnswer(ui::Answer::No);
            window->close();
        }
        window.reset();
        MainWindowOverFile::TearDown();
    }

    // Stores `clients`, connects the main window and opens the client window.
    TfrmClientAdd& openWindow(const QList<Client>& clients = {}) {
        connectTo(clients);
        return showWindow();
    }

    TfrmClientAdd& showWindow() {
        window = std::make_unique<TfrmClientAdd>(mainWindow().con, mainWindow().Img);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 5000));
        return *window;
    }

    // Keys go where the operator's keys would: the focused widget of the window (the grid
    // or its open cell editor), else the grid.
    QWidget* keyTarget() const {
        QWidget* focus = QApplication::focusWidget();
        if (focus && window->isAncestorOf(focus)) return focus;
        return window->DBGrid1;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(keyTarget(), key, modifiers);
    }
    // Types one character at a time, each to wherever the focus is by then: the first one
    // opens the cell's editor, which takes the rest.
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClicks(keyTarget(), QString(c));
    }
    // Starts a new row with F2 and types the two cells, moving between them with Tab.
    void typeNewRow(const Client& client) {
        press(Qt::Key_F2);
        type(client.fullName);
        press(Qt::Key_Tab);
        type(client.email);
    }
    // Puts the grid's cursor on a cell, as a mouse click on it does.
    void clickCell(int row, int column) {
        DbGrid* grid = window->DBGrid1;
        const QModelIndex cell = grid->model()->index(row, column);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(cell).center());
    }

    QString cell(int row, int column) const {
        return window->DBGrid1->model()->index(row, column).data().toString();
    }
    QList<Client> gridRows() const {
        QList<Client> rows;
        for (int row = 0; row < window->DBGrid1->model()->rowCount(); ++row)
            rows.append({cell(row, kNameColumn), cell(row, kEmailColumn)});
        return rows;
    }
    int cursorRow() const { return window->DBGrid1->currentIndex().row(); }
    int cursorColumn() const { return window->DBGrid1->currentIndex().column(); }
    bool editorOpen() const { return window->DBGrid1->cellEditorOpen(); }
    QString statusText() const { return window->StatusPanel->text(); }
    db::QueryState state() const { return window->qrClients.state(); }

    static void forgetBoxes() { ui::MessageBoxes::clearShown(); }
    static void answer(ui::Answer next) { ui::MessageBoxes::queueAnswer(next); }

    std::unique_ptr<TfrmClientAdd> window;
};

// The composition window's controls as it opens, and the mail command that opens it.

#include "EmailClientsFixture.h"
#include "ModalHelper.h"

#include "forms/Main.h"
#include "forms/RecipientBar.h"
#include "mail/MailSettings.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

class CompositionWindow : public EmailClientsFixture {};

TEST_F(CompositionWindow, OpensWithEveryClientTickedAndTheFieldsFromTheSettings) {
    setup.SMTP = "mail.example.net";
    setup.FromEmail = "office@example.net";
    openWindow({{"Zed", "z@example.com"}, {"Amy", "a2@example.com"}, {"Amy", "a1@example.com"}});

    EXPECT_EQ(window->windowTitle(), "Email Clients");
    // 527 for the tabs' own controls, 34 for the run's panel below the tabs and 40 for the
    // commands under the recipient list.
    EXPECT_EQ(window->size(), QSize(730, 527 + 34 + 40));
    EXPECT_EQ(window->File1->title(), "&File");
    // The three items of the first version, in their order, Close last; the commands added
    // since stand between Insert Parameter and Close.
    QList<QAction*> items = window->File1->actions();
    items.removeIf([](QAction* item) { return item->isSeparator(); });
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "&Send email");
    EXPECT_EQ(items[1]->text(), "&Insert Parameter");
    EXPECT_EQ(items.last()->text(), "&Close");
    for (QAction* item : items) EXPECT_TRUE(item->shortcut().isEmpty());
    // 29 at least; taller when its buttons need it (here they show their captions).
    EXPECT_GE(window->JvToolBar1->height(), 29);
    EXPECT_EQ(window->btnNew->text(), "Send Email");
    EXPECT_EQ(window->btnDel->text(), "Insert Parameter");
    EXPECT_EQ(window->ToolButton4->text(), "Close");

    ASSERT_EQ(window->PageControl1->count(), 3);
    EXPECT_EQ(window->PageControl1->tabText(0), "Email Details");
    EXPECT_EQ(window->PageControl1->tabText(1), "Recipients");
    EXPECT_EQ(window->PageControl1->tabText(2), "Email Message");
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);

    // Labels left, the fields beside them in the first version's order, one above the other
    // and all starting at the same edge; "..." beside the attachments; the status box below.
    const struct {
        QWidget* control;
        const char* hint;
    } fields[] = {{window->dbeServer, "Enter the email server"},
                  {window->dbeFrom, "Enter the from address"},
                  {window->dbeReplyTo, nullptr},
                  {window->dbeSubject, "Enter the email subject"},
                  {window->dbeAttach, nullptr}};
    for (size_t i = 0; i < std::size(fields); ++i) {
        QWidget* field = fields[i].control;
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_EQ(field->x(), window->dbeServer->x());
        if (i > 0) {
            EXPECT_GT(field->y(), fields[i - 1].control->geometry().bottom());
        }
        if (fields[i].hint) {
            EXPECT_EQ(field->toolTip(), fields[i].hint);
        }
    }
    EXPECT_GT(window->Button3->x(), window->dbeAttach->geometry().right());
    EXPECT_EQ(window->Button3->geometry().center().y(), window->dbeAttach->geometry().center().y());
    EXPECT_EQ(window->Button3->geometry().right(), window->dbeServer->geometry().right());
    EXPECT_GT(window->cxGroupBox1->y(), window->dbeAttach->geometry().bottom());
    EXPECT_EQ(window->cxGroupBox1->geometry().right(), window->dbeServer->geometry().right());
    EXPECT_EQ(window->dbeServer->text(), "mail.example.net");
    EXPECT_EQ(window->dbeFrom->text(), "office@example.net");
    EXPECT_TRUE(window->dbeSubject->text().isEmpty());
    EXPECT_TRUE(window->dbeAttach->isReadOnly());
    // The "required" fields in the theme's light yellow.
    const QColor yellow = QApplication::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(window->dbeServer->palette().color(QPalette::Base), yellow);
    EXPECT_EQ(window->dbeAttach->palette().color(QPalette::Base), yellow);
    EXPECT_EQ(window->cxGroupBox1->title(), "Sending Status");
    EXPECT_TRUE(window->dbeStatus->isReadOnly());
    EXPECT_TRUE(window->dbeStatus->toPlainText().isEmpty());
    EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());

    // The list: full name, then address; every row ticked; the key column hidden.
    const auto& model = window->recipients;
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), "Visitor Email Address");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole), "Visitor Name");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole), "Key");
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    QApplication::processEvents();
    EXPECT_GT(window->lst1->y(), window->RecipientBar1->geometry().bottom());
    EXPECT_EQ(window->lst1->columnWidth(0), 300);
    EXPECT_EQ(window->lst1->columnWidth(1), window->lst1->viewport()->width() - 300)
        << "the name fills the rest";
    EXPECT_TRUE(window->lst1->isColumnHidden(2));
    EXPECT_FALSE(window->lst1->horizontalHeader()->sectionsClickable());
    const QStringList order = {"a1@example.com", "a2@example.com", "z@example.com"};
    const QList<int> keys = {ids[2], ids[1], ids[0]};
    ASSERT_EQ(model.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model.data(model.index(row, 0), Qt::DisplayRole).toString(), order[row]);
        EXPECT_EQ(model.data(model.index(row, 0), Qt::CheckStateRole), Qt::Checked);
        EXPECT_EQ(model.data(model.index(row, 2), Qt::DisplayRole).toString(),
                  QString::number(keys[row]));
    }
    EXPECT_TRUE(window->qrClients.isOpen());

    window->ToolButton4->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->qrClients.isOpen());
}

class MailCommand : public EmailClientsFixture {
protected:
    void SetUp() override {
        EmailClientsFixture::SetUp();
        file = dir.filePath("gate.mdb");
        const auto database = testsupport::ScratchDatabase::at(file, {{"A", "a@example.com"}});
        main = std::make_unique<TfrmMain>();
        main->con.setConnectionString(database.connectionText());
        main->con.open();
    }
    void TearDown() override {
        main.reset();
        EmailClientsFixture::TearDown();
    }
    void addSetup(const QByteArray& row) {
        testsupport::runTessalyDb({"insert", file, "tblSetup"}, row + "\n");
    }

    QString file;
    std::unique_ptr<TfrmMain> main;
};

TEST_F(MailCommand, WithoutSettingsSendsTheOperatorToTheSettingsWindowOnly) {
    ui::MessageBoxes::queueAnswer(ui::Answer::Ok);  // the information box
    ui::MessageBoxes::queueAnswer(ui::Answer::No);  // the settings window's close prompt
    ModalCloser closer;
    main->EmailClients1->trigger();
    EXPECT_EQ(boxTexts().value(0),
              "Run the setup utility to set your email settings before "
              "trying to email your clients");
    EXPECT_EQ(ui::MessageBoxes::shown().value(0).kind, ui::BoxKind::Information);
    ASSERT_EQ(closer.closed.size(), 1);
    EXPECT_NE(closer.closed[0], "frmEmailClients");
    EXPECT_EQ(mail::MailSettings.Loaded, 0);
}

TEST_F(MailCommand, SettingsAddedWhileRunningOpenTheCompositionWindowNextTime) {
    {
        ui::MessageBoxes::queueAnswer(ui::Answer::Ok);
        ui::MessageBoxes::queueAnswer(ui::Answer::No);
        ModalCloser closer;
        main->EmailClients1->trigger();
        EXPECT_EQ(closer.closed.size(), 1);
    }
    addSetup(R"({"SMTP":"smtp.example.org","FromEmail":"me@example.org","Port":"25"})");
    ui::MessageBoxes::clearShown();
    QString server;
    ModalCloser closer([&](QWidget* modal) {
        if (auto* w = qobject_cast<TfrmEmailClients*>(modal)) server = w->dbeServer->text();
    });
    main->EmailClients1->trigger();
    EXPECT_EQ(closer.closed, QStringList{"frmEmailClients"});
    EXPECT_EQ(server, "smtp.example.org");
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(frmEmailClients, nullptr);
}

TEST_F(MailCommand, ARecordWithEveryColumnEmptyCountsAsSettings) {
    addSetup("{}");
    QString server = "unset", from = "unset";
    ModalCloser closer([&](QWidget* modal) {
        if (auto* w = qobject_cast<TfrmEmailClients*>(modal)) {
            server = w->dbeServer->text();
            from = w->dbeFrom->text();
        }
    });
    main->EmailClients1->trigger();
    EXPECT_EQ(closer.closed, QStringList{"frmEmailClients"});
    EXPECT_EQ(server, "");
    EXPECT_EQ(from, "");
}

// The composition window as it meets the desktop: its list, body and status box grow with
// the window, it keeps its size and the list's column widths, shows every text whole at 100 %
// and 200 %, with a large font and in German, stays readable in a dark palette, Tab goes
// through each tab as it reads and only to controls that take keys, every control has a name
// for screen readers, and Ctrl+Return sends from wherever the person writes.
#include "EmailClientsFixture.h"
#include "WindowChecks.h"

#include "forms/RecipientBar.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace {

const QList<testsupport::Client> kTwo = {{"Ada Byron", "ada@example.com"},
                                         {"Carl Gauss", "carl@example.org"}};

// A control that takes keys where Tab leaves the focus: it types, acts on Space, or (read
// only) shows a caret that the arrow keys move. A read-only line edit shows no caret and
// takes no key: Tab must pass over it.
bool takesKeys(const QWidget* widget) {
    if (!widget || !widget->isEnabled() || !widget->isVisible()) return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return !edit->isReadOnly();
    const auto caret = Qt::TextEditable | Qt::TextSelectableByKeyboard;
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return text->textInteractionFlags() & caret;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->textInteractionFlags() & caret;
    return true;
}

class CompositionDesktop : public EmailClientsFixture {
protected:
    // The window shown and active, as the desktop gives it the keyboard, on `tab`.
    void openOn(QWidget* TfrmEmailClients::*tab) {
        if (!window) openWindow(kTwo);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->PageControl1->setCurrentWidget(window.get()->*tab);
        QApplication::processEvents();
    }

    // The window closed and opened again over the same database, as a new opening would.
    void reopen() {
        window->close();
        window.reset();
        showWindow();
        QApplication::processEvents();
    }

    // From the tab titles, `key` until the focus is back on them: the name of each control the
    // focus lands on, every one of which must take keys. The recipient bar's own stops, in its
    // own order, stand for one entry, "bar".
    QStringList tabRound(Qt::Key key) {
        window->PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
        QStringList path;
        for (int steps = 0; steps < 30 && path.value(path.size() - 1) != "qt_tabwidget_tabbar";
             ++steps) {
            path += testsupport::focusPath(*window, {QKeySequence(key)});
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(takesKeys(focus)) << path.last().toStdString();
            if (window->RecipientBar1->isAncestorOf(focus)) {
                if (path.size() > 1 && path[path.size() - 2] == "bar")
                    path.removeLast();
                else
                    path.last() = "bar";
            }
        }
        return path;
    }

    // Send questions shown so far.
    int sendQuestions() const {
        int asked = 0;
        for (const ui::ShownBox& box : ui::MessageBoxes::shown()) asked += isSendQuestion(box.text);
        return asked;
    }
};

TEST_F(CompositionDesktop, ResizingGrowsTheStatusBoxTheListAndTheBody) {
    const struct {
        QWidget* TfrmEmailClients::*tab;
        QWidget* (*grows)(TfrmEmailClients&);
    } cases[] = {
        {&TfrmEmailClients::TabSheet1, [](TfrmEmailClients& w) -> QWidget* { return w.dbeStatus; }},
        {&TfrmEmailClients::TabSheet2, [](TfrmEmailClients& w) -> QWidget* { return w.lst1; }},
        {&TfrmEmailClients::TabSheet3, [](TfrmEmailClients& w) -> QWidget* { return w.Memo1; }},
    };
    for (const auto& c : cases) {
        openOn(c.tab);
        QWidget* grows = c.grows(*window);
        SCOPED_TRACE(grows->objectName().toStdString());
        const QSize opened = window->size();
        const QSize before = grows->size();
        const QSize subject = window->dbeSubject->size();
        const QSize button = window->Button3->size();
        window->resize(opened + QSize(300, 200));
        QApplication::processEvents();
        EXPECT_EQ(grows->size(), before + QSize(300, 200));
        if (grows == window->dbeStatus) {
            EXPECT_EQ(window->dbeSubject->size(), subject + QSize(300, 0)) << "the fields widen";
            EXPECT_EQ(window->Button3->size(), button);
        }
        if (grows == window->lst1) {
            EXPECT_EQ(window->lst1->columnWidth(0), 300) << "the address keeps its width";
            EXPECT_EQ(window->lst1->columnWidth(1) + 300, window->lst1->viewport()->width())
                << "the name fills the rest";
        }
        window->resize(opened);
        QApplication::processEvents();
    }
}

TEST_F(CompositionDesktop, SizeAndColumnWidthsComeBackAfterReopening) {
    openOn(&TfrmEmailClients::TabSheet2);
    EXPECT_EQ(window->size(), QSize(730, 527 + 34 + 40)) << "the first opening";
    window->resize(990, 710);
    window->lst1->setColumnWidth(0, 220);
    reopen();
    EXPECT_EQ(window->size(), QSize(990, 710));
    EXPECT_EQ(window->lst1->columnWidth(0), 220);
    EXPECT_FALSE(window->lst1->horizontalHeader()->isSectionHidden(1));
    EXPECT_TRUE(window->lst1->isColumnHidden(2)) << "the key stays hidden";
}

// Each tab in reading order: the tab titles, the tab's controls from the top left, the run's
// panel below the tabs, and round again; Stop and the commands for a run that ended early are
// passed over until they can act.
TEST_F(CompositionDesktop, TabGoesThroughEachTabAsItReadsAndOnlyToControlsThatTakeKeys) {
    const struct {
        const char* name;
        QWidget* TfrmEmailClients::*tab;
        bool formatted;
        QStringList order;  // from the tab titles; "bar" stands for the recipient bar's stops
    } cases[] = {
        {"details",
         &TfrmEmailClients::TabSheet1,
         false,
         {"dbeServer", "dbeFrom", "dbeReplyTo", "dbeSubject", "Button3", "dbeStatus", "spnPace",
          "qt_tabwidget_tabbar"}},
        {"recipients",
         &TfrmEmailClients::TabSheet2,
         false,
         {"bar", "lst1", "btnPreview", "spnPace", "qt_tabwidget_tabbar"}},
        {"plain message",
         &TfrmEmailClients::TabSheet3,
         false,
         {"Memo1", "spnPace", "qt_tabwidget_tabbar"}},
        {"formatted message",
         &TfrmEmailClients::TabSheet3,
         true,
         {"memFormatted", "spnPace", "qt_tabwidget_tabbar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(c.tab);
        if (c.formatted != window->formattedBody()) window->FormattedMessage1->trigger();
        EXPECT_EQ(tabRound(Qt::Key_Tab).join(u' ').toStdString(), c.order.join(u' ').toStdString());
        // Shift+Tab the same way back.
        QStringList back(c.order.rbegin() + 1, c.order.rend());
        back << "qt_tabwidget_tabbar";
        EXPECT_EQ(tabRound(Qt::Key_Backtab).join(u' ').toStdString(),
                  back.join(u' ').toStdString());
    }
}

// The fault reported: after Tab from the subject, typed keys went nowhere and no control
// showed focus (the read-only attachments field had it). Now Space there adds an attachment.
TEST_F(CompositionDesktop, TabFromTheSubjectReachesTheAttachButtonWhichSpaceClicks) {
    openOn(&TfrmEmailClients::TabSheet1);
    const QString file = dir.filePath("terms.txt");
    QFile terms(file);
    ASSERT_TRUE(terms.open(QIODevice::WriteOnly));
    terms.write("terms");
    terms.close();
    window->dbeSubject->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(testsupport::focusPath(*window, {QKeySequence(Qt::Key_Tab)}), QStringList{"Button3"});
    ui::FileDialogs::queueAnswer({file});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(window->dbeAttach->text(), file);
}

// Alt and a label's letter go to its field; every command has its letter or key and a tip.
TEST_F(CompositionDesktop, EveryLabelHasItsKeyAndEveryCommandItsLetterAndTip) {
    openOn(&TfrmEmailClients::TabSheet1);
    const struct {
        QKeySequence key;
        QString focus;
    } keys[] = {
        {QKeySequence(Qt::ALT | Qt::Key_R), "dbeFrom"},
        {QKeySequence(Qt::ALT | Qt::Key_T), "dbeReplyTo"},
        {QKeySequence(Qt::ALT | Qt::Key_S), "dbeSubject"},
        {QKeySequence(Qt::ALT | Qt::Key_A), "Button3"},
        {QKeySequence(Qt::ALT | Qt::Key_M), "spnPace"},
        {QKeySequence(Qt::ALT | Qt::Key_E), "dbeServer"},
    };
    for (const auto& step : keys) {
        SCOPED_TRACE(step.key.toString().toStdString());
        EXPECT_EQ(testsupport::focusPath(*window, {step.key}), QStringList{step.focus});
    }
    for (QMenu* menu : {window->File1, window->Format1}) {
        EXPECT_TRUE(menu->title().contains(u'&'));
        EXPECT_TRUE(menu->toolTipsVisible());
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            SCOPED_TRACE(item->objectName().toStdString());
            EXPECT_TRUE(item->text().contains(u'&'));
            EXPECT_NE(item->toolTip(), QString(item->text()).remove(u'&')) << "a tip of its own";
        }
    }
    for (QAction* button : window->JvToolBar1->actions())
        EXPECT_NE(button->toolTip(), button->text()) << button->objectName().toStdString();
    EXPECT_TRUE(window->btnNew->toolTip().contains("Ctrl+Return"));
    EXPECT_TRUE(window->Sendemail1->shortcut().isEmpty()) << "the menu item has no key";
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             window->btnTickNotMailed, window->chkAlsoFailed, window->btnPreview}) {
        EXPECT_TRUE(button->text().contains(u'&')) << button->objectName().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }
    for (QPushButton* tipped : {window->Button3, window->btnStop})
        EXPECT_FALSE(tipped->toolTip().isEmpty()) << tipped->objectName().toStdString();
    EXPECT_TRUE(window->btnStop->toolTip().contains("Escape"));
}

// What a screen reader reads, through Qt's accessibility interfaces: the names are the
// labels' texts without "&" and colon; the controls without a label beside them describe
// themselves.
TEST_F(CompositionDesktop, ScreenReadersFindEveryControlByItsName) {
    openOn(&TfrmEmailClients::TabSheet1);
    const auto nameOf = [](QObject* control) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
        return shown ? shown->text(QAccessible::Name) : QStringLiteral("(none)");
    };
    const auto descriptionOf = [](QObject* control) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
        return shown ? shown->text(QAccessible::Description) : QString();
    };
    const struct {
        QWidget* control;
        const char* name;
        bool described;
    } controls[] = {
        {window->dbeServer, "Email Server", false},
        {window->dbeFrom, "From", false},
        {window->dbeReplyTo, "Reply-To", false},
        {window->dbeSubject, "Subject", false},
        {window->dbeAttach, "Attachments", true},
        {window->Button3, "Add attachment", true},
        {window->dbeStatus, "Sending Status", true},
        {window->lst1, "Recipients", true},
        {window->Memo1, "Email Message", true},
        {window->memFormatted, "Email Message", true},
        {window->spnPace, "Messages a minute (0: no limit)", false},
        {window->pbRun, "Progress", true},
        {window->btnStop, "Stop", false},
        {window->btnTickNotMailed, "Tick only the clients not yet mailed", false},
        {window->chkAlsoFailed, "Also the failed and unknown ones", false},
        {window->btnPreview, "Preview Message", false},
        {window->JvToolBar1->widgetForAction(window->btnNew), "Send Email", false},
        {window->JvToolBar1->widgetForAction(window->btnDel), "Insert Parameter", false},
        {window->JvToolBar1->widgetForAction(window->btnSendTest), "Send a test to me", false},
        {window->JvToolBar1->widgetForAction(window->ToolButton4), "Close", false},
        {window->tbFormat->widgetForAction(window->Heading1), "Heading 1", false},
        {window->tbFormat->widgetForAction(window->InsertLink1), "Insert Link", false},
    };
    for (const auto& c : controls) {
        ASSERT_NE(c.control, nullptr) << c.name;
        EXPECT_EQ(nameOf(c.control), c.name);
        if (c.described) {
            EXPECT_FALSE(descriptionOf(c.control).isEmpty()) << c.name;
        }
    }
    // The run's counts read as they are shown.
    window->lblRunCounts->setText("Sent: 1   Failed: 0   Elapsed: 0:01   Left: 0:01");
    EXPECT_EQ(nameOf(window->lblRunCounts), window->lblRunCounts->text());
    // The menu items by their captions.
    QAccessibleInterface* file = QAccessible::queryAccessibleInterface(window->File1);
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (int i = 0; i < file->childCount(); ++i) items << file->child(i)->text(QAccessible::Name);
    items.removeAll(QString());
    EXPECT_EQ(items, (QStringList{"Send email", "Insert Parameter", "Open Mailing...",
                                  "Save Mailing As...", "Send a test to me", "Close"}));
}

// Opened in a dark theme, or the theme turned dark while it is open: every text readable, the
// required fields in the theme's own tip colours.
TEST_F(CompositionDesktop, DarkPaletteKeepsEveryTextReadableOnEveryTab) {
    const QPalette before = QApplication::palette();
    for (const bool whileOpen : {false, true}) {
        SCOPED_TRACE(whileOpen ? "turned dark while open" : "opened dark");
        if (!whileOpen) QApplication::setPalette(testsupport::darkPalette());
        if (whileOpen)
            showWindow();  // over the database of the first opening
        else
            openWindow(kTwo);
        if (whileOpen) QApplication::setPalette(testsupport::darkPalette());
        window->FormattedMessage1->trigger();  // the formatting bar shown too
        for (QWidget* TfrmEmailClients::*tab :
             {&TfrmEmailClients::TabSheet1, &TfrmEmailClients::TabSheet2,
              &TfrmEmailClients::TabSheet3}) {
            openOn(tab);
            EXPECT_EQ(testsupport::poorContrast(*window).join(u'\n').toStdString(), "");
        }
        const QColor tip = testsupport::darkPalette().color(QPalette::ToolTipBase);
        EXPECT_EQ(window->dbeServer->palette().color(QPalette::Base), tip);
        EXPECT_EQ(window->dbeAttach->palette().color(QPalette::Base), tip);
        EXPECT_EQ(window->cxGroupBox1->palette().color(window->cxGroupBox1->backgroundRole()),
                  testsupport::darkPalette().color(QPalette::Base));
        QApplication::setPalette(before);
        window->close();
        window.reset();
    }
}

// Ctrl+Return sends as the File menu's Send does, from the subject as from either body
// editor, and the body gets no line break from it.
TEST_F(CompositionDesktop, CtrlReturnSendsFromTheSubjectAndFromTheBody) {
    startPeer();
    const struct {
        const char* name;
        QWidget* TfrmEmailClients::*tab;
        bool formatted;
        QWidget* (*focus)(TfrmEmailClients&);
    } cases[] = {
        {"subject", &TfrmEmailClients::TabSheet1, false,
         [](TfrmEmailClients& w) -> QWidget* { return w.dbeSubject; }},
        {"plain body", &TfrmEmailClients::TabSheet3, false,
         [](TfrmEmailClients& w) -> QWidget* { return w.Memo1; }},
        {"formatted body", &TfrmEmailClients::TabSheet3, true,
         [](TfrmEmailClients& w) -> QWidget* { return w.memFormatted; }},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useFreshSendLog();
        openOn(c.tab);
        window->dbeSubject->setText("News");
        window->Memo1->setPlainText("Dear [FULLNAME],");
        if (c.formatted != window->formattedBody()) window->FormattedMessage1->trigger();
        QWidget* typing = c.focus(*window);
        typing->setFocus();
        const auto text = [typing] {
            if (auto* line = qobject_cast<QLineEdit*>(typing)) return line->text();
            if (auto* plain = qobject_cast<QPlainTextEdit*>(typing)) return plain->toPlainText();
            return qobject_cast<QTextEdit*>(typing)->toPlainText();
        };
        const QString before = text();
        ui::MessageBoxes::clearShown();
        ui::MessageBoxes::queueAnswerFirst(ui::Answer::Yes);  // "Send "News" to 2 clients?"
        QTest::keyClick(typing, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(sendQuestions(), 1);
        sent += 2;
        EXPECT_EQ(peer->messageCount(), sent);
        EXPECT_EQ(text(), before) << "no line break";
    }
}

// During a run the window takes no input but Stop: Ctrl+Return neither starts a second run
// nor reaches the body.
TEST_F(CompositionDesktop, CtrlReturnDoesNothingDuringARun) {
    startPeer({"--delay-data", "0.3"});
    openOn(&TfrmEmailClients::TabSheet3);
    window->dbeSubject->setText("News");
    window->Memo1->setPlainText("Dear [FULLNAME],");
    window->Memo1->setFocus();
    int pressed = 0;
    QTimer during;
    during.setInterval(20);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!window->running() || pressed >= 3) return;
        ++pressed;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), Qt::Key_Return, Qt::ControlModifier);
    });
    during.start();
    ui::MessageBoxes::clearShown();
    ui::MessageBoxes::queueAnswerFirst(ui::Answer::Yes);
    // Sending shows the Details tab; the run's keys go to whatever has the focus there.
    QTest::keyClick(window->Memo1, Qt::Key_Return, Qt::ControlModifier);
    during.stop();
    EXPECT_GE(pressed, 1) << "pressed while the run went on";
    EXPECT_EQ(sendQuestions(), 1);
    EXPECT_EQ(peer->messageCount(), 2);
    EXPECT_EQ(window->Memo1->toPlainText(), "Dear [FULLNAME],");
    EXPECT_FALSE(window->running());
}

// Run only inside runThisProgram(): each tab of the window opened in the desktop the parent
// chose shows everything whole, in the language the parent named, and no access letter is
// shared by two captions the person sees at once.
TEST_F(CompositionDesktop, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    openWindow(kTwo);
    EXPECT_EQ(window->windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
    EXPECT_EQ(window->PageControl1->tabText(1), qEnvironmentVariable("TESSALY_TEST_RECIPIENTS"));
    EXPECT_GE(window->width(), 730);
    EXPECT_GE(window->height(), 527 + 34 + 40);
    window->lblRunCounts->setText(window->tr("Sent: %L1   Failed: %L2   Elapsed: %3   Left: %4")
                                      .arg(9999)
                                      .arg(9999)
                                      .arg("1:00:00", "1:00:00"));
    for (const bool formatted : {false, true}) {
        if (formatted) window->FormattedMessage1->trigger();
        for (QWidget* TfrmEmailClients::*tab :
             {&TfrmEmailClients::TabSheet1, &TfrmEmailClients::TabSheet2,
              &TfrmEmailClients::TabSheet3}) {
            window->PageControl1->setCurrentWidget(window.get()->*tab);
            QApplication::processEvents();
            SCOPED_TRACE(window->PageControl1->currentWidget()->objectName().toStdString());
            EXPECT_EQ(testsupport::cutOffTexts(*window).join(u'\n').toStdString(), "");
            QStringList letters;
            for (QWidget* captioned : window->findChildren<QWidget*>()) {
                QString text;
                if (auto* label = qobject_cast<QLabel*>(captioned)) text = label->text();
                if (auto* button = qobject_cast<QAbstractButton*>(captioned)) text = button->text();
                const QKeySequence letter = QKeySequence::mnemonic(text);
                if (captioned->isVisible() && !letter.isEmpty()) letters << letter.toString();
            }
            for (QAction* menu : window->MainMenu1->actions())
                letters << QKeySequence::mnemonic(menu->text()).toString();
            EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
                << letters.join(u' ').toStdString();
        }
    }
}

TEST_F(CompositionDesktop, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere(
        "CompositionDesktop.DISABLED_ShownWholeInThisEnvironment",
        {"TESSALY_TEST_TITLE=Email Clients", "TESSALY_TEST_RECIPIENTS=Recipients"},
        {"TESSALY_TEST_TITLE=Kunden anschreiben", "TESSALY_TEST_RECIPIENTS=Empfänger"});
}

}  // namespace

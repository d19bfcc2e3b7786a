#pragma once

#include "forms/WindowMemory.h"
#include "mail/ClientColumns.h"
#include "mail/ComposeDraft.h"
#include "mail/FormattedBody.h"
#include "mail/Mailing.h"
#include "mail/RecipientListModel.h"
#include "mail/SendLogRecorder.h"
#include "mail/SendRun.h"
#include "mail/SendRunFrontEnd.h"
#include "mail/SmtpMailTransport.h"
#include "platform/db/Query.h"
#include "platform/ui/HourglassCursor.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class RecipientBar;
class TfrmMessagePreview;
class QShortcut;
class QTimer;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolBar;
namespace db {
class Connection;
}
namespace Ui {
class TfrmEmailClients;
}
class TfrmRunReport;

// The composition window: the mailing's fields, the recipient list, the body editor and
// the send run, with the run's progress in its status box. Laid out in EmailClients.ui; its
// size and the recipient list's column widths are kept per user. Ctrl+Return sends, as the
// File menu's Send does.

// While a run goes on, the window keeps painting and answering the desktop: the calls that
// wait on the server run on a thread of their own (the SMTP client blocks in the socket),
// while the run itself, the database and every box stay on this thread, which handles its
// events between and during those calls. Input other than Stop and Escape is held back,
// so the fields, the list and the commands stay as they were when the run started.
class TfrmEmailClients : public QDialog,
                         private mail::MailingFrontEnd,
                         private mail::SendRunWindow {
    Q_OBJECT
public:
    // The window's query runs on `con`; its tool bar takes its pictures from `pictures`
    // (the main window's image list); `checkInternet` is the program's reachability check.
    TfrmEmailClients(db::Connection& con, const QVector<QIcon>& pictures,
                     std::function<bool()> checkInternet, QWidget* parent = nullptr);
    ~TfrmEmailClients() override;

    // Menu "&File" and the tool bar.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Sendemail1 = nullptr;
    QAction* InsertParameter1 = nullptr;
    QAction* Close1 = nullptr;
    // Mailings as files, and a test of the current client's message to the operator.
    QAction* OpenMailing1 = nullptr;
    QAction* SaveMailing1 = nullptr;
    QAction* SendTest1 = nullptr;
    QToolBar* JvToolBar1 = nullptr;
    QAction* btnNew = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnSendTest = nullptr;
    QAction* ToolButton4 = nullptr;
    // Menu "F&ormat": the body as plain text (Memo1, the default) or formatted
    // (memFormatted), and the formatting commands, which act on the formatted body only.
    QMenu* Format1 = nullptr;
    QAction* FormattedMessage1 = nullptr;  // checkable; checked: the body is formatted
    QAction* Bold1 = nullptr;
    QAction* Italic1 = nullptr;
    QAction* Heading1 = nullptr;
    QAction* Heading2 = nullptr;
    QAction* NormalText1 = nullptr;
    QAction* BulletList1 = nullptr;
    QAction* NumberedList1 = nullptr;
    QAction* InsertLink1 = nullptr;
    QAction* InsertPicture1 = nullptr;
    // Ctrl+Return (or Ctrl+Enter) anywhere in the window: the File menu's Send.
    QShortcut* SendShortcut1 = nullptr;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // "Email Details"
    QWidget* TabSheet2 = nullptr;  // "Recipients"
    QWidget* TabSheet3 = nullptr;  // "Email Message"
    QLineEdit* dbeServer = nullptr;
    QLineEdit* dbeFrom = nullptr;
    QLineEdit* dbeReplyTo = nullptr;  // where the clients' replies go; empty: to the sender
    QLineEdit* dbeSubject = nullptr;
    QLineEdit* dbeAttach = nullptr;
    QPushButton* Button3 = nullptr;
    QGroupBox* cxGroupBox1 = nullptr;
    QPlainTextEdit* dbeStatus = nullptr;
    QTableView* lst1 = nullptr;
    RecipientBar* RecipientBar1 = nullptr;  // find and tick commands over lst1
    QPlainTextEdit* Memo1 = nullptr;
    // The formatted body, with its tool bar of the Format menu's commands above it; both are
    // shown in place of Memo1 while the body is formatted. Kept as Markdown (bodyMarkdown).
    QToolBar* tbFormat = nullptr;
    QTextEdit* memFormatted = nullptr;

    // Below the tabs: the pace of the next run (remembered per user), the run's progress
    // ("k of n", sent, failed, elapsed, estimated time left) and Stop.
    QSpinBox* spnPace = nullptr;
    QProgressBar* pbRun = nullptr;
    QLabel* lblRunCounts = nullptr;
    QPushButton* btnStop = nullptr;
    // Recipients tab: after a run that ended early, tick only the clients not yet mailed
    // (optionally also the failed and unknown ones); the current client's message.
    QPushButton* btnTickNotMailed = nullptr;
    QCheckBox* chkAlsoFailed = nullptr;
    QPushButton* btnPreview = nullptr;
    // The report of the last run that ended early, while it is open.
    QPointer<TfrmRunReport> runReport;
    // The window that previews a ticked client's message, while it is open.
    QPointer<TfrmMessagePreview> previewWindow;
    // The runs' clock; none: the steady clock, which keeps the window alive while it waits.
    mail::RunClock* runClock = nullptr;
    // Opened with a mailing to finish (from the history): its subject, body, attachments
    // and clients take the place of the fresh ones once the window is shown.
    std::optional<mail::MailingDraft> draft;

    db::Query qrClients;
    mail::RecipientListModel recipients;
    mail::SmtpMailTransport SMTP;  // the SMTP client with its message object

    // The chosen attachment paths in the order chosen; dbeAttach shows them joined by ", ".
    QStringList AttachmentList;
    QVector<qint32> SelectedIds;

    void FormShow();
    void FormClose();
    void Sendemail1Click();
    void InsertParameter1Click();
    void Button3Click();
    void SMTPStatus(const QString& text);
    void OpenMailing1Click();
    void SaveMailing1Click();
    void SendTest1Click();
    // A formatted body opened from a message file's HTML part, as Markdown.
    static QString MarkdownOfHtml(const QString& html);
    void FilterCheckedRecipients();
    static QString RemoveSpaces(const QString& text);
    void StopClick();
    void TickNotMailedClick();
    void PreviewClick();
    void PreviewNextClick();
    void PreviewPreviousClick();
    // Checked: the body becomes formatted, with the plain text carried over; unchecked: it
    // becomes plain text, after a question when that drops formatting.
    void FormattedMessage1Click(bool formatted);
    bool formattedBody() const;
    // The formatted body as Markdown, as the run and the draft take it.
    QString bodyMarkdown() const;
    void InsertLink1Click();
    void InsertPicture1Click();
    // The list row whose message the preview shows; -1 when none is ticked.
    int previewRow() const { return previewRow_; }
    bool running() const { return running_; }

    // The settings key of the remembered pace (per user).
    static constexpr const char* kPaceKey = "EmailClients/PacePerMinute";
    // How long typing must pause before the draft is written.
    static constexpr int kDraftDelayMs = 800;
    // The draft's store; the draft is written as the mailing is typed and offered back at
    // the next opening, until a run sends the mailing.
    mail::DraftStore drafts;
    QTimer* draftTimer = nullptr;
    // "Continue the unsent mailing of DATE?"
    static QString ContinueDraftQuestion(const QDateTime& savedAt);

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;  // follows the theme's colours
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeControls();
    void buildMenuAndToolBar(const QVector<QIcon>& pictures);
    void buildRecipientsTab();
    void buildMessageTab();
    void buildFormatCommands();
    void applyThemeColours();
    void keepTabOrderInReadingOrder();
    void showFormattedBody(bool formatted);
    void applyHeading(int level);
    void toggleList(int style);
    void followCharFormat();
    mail::SendRunFields currentFields() const;
    QStringList morePlaceholderCaptions();
    void buildRunPanel();
    void buildRecipientCommands();
    void showAttachments();
    void fillRecipientList();
    void keepAlive();
    void applyProgress();
    void showPendingStatus();
    void updatePreview();
    void followTicksInPreview();
    void previewClientAtCurrentRow();
    QVector<int> tickedRows() const;
    int tickedRowNearCursor() const;
    mail::ComposeDraft currentMailing() const;
    void watchForDraft();
    void draftChanged();
    void keepDraft();
    void offerDraft();
    void restoreDraft(const mail::ComposeDraft& kept);
    bool inputAllowedDuringRun(QObject* receiver) const;
    void takeDraft();
    class RunScope;

    // MailingFrontEnd
    bool CheckInternetConnection() override;
    void Information(const QString& text) override;
    void Warning(const QString& text) override;
    void AddStatusLine(const QString& line) override;
    void ReportFailures(const QStringList& addresses, const QStringList& reasons) override;
    void ShowRunReport(const mail::SendRunReport& report) override;
    bool ConfirmSend(const QString& question) override;
    bool StartNewLog(const QString& problem) override;
    mail::MailingAnswer SkipEarlierDeliveries(const QString& question) override;
    mail::MailingAnswer SkipPossibleDeliveries(const QString& question) override;
    mail::MailingAnswer OneMessagePerAddress(const QString& question) override;
    bool SendUnknownAsTyped(const QString&, const QString& question, const QStringList&) override;
    mail::MailingAnswer SendWithEmptyValues(const QString& question, const QStringList&,
                                            const QStringList&) override;
    bool LeaveOutUnattachable(const QString& question, const QStringList&) override;
    // SendRunWindow
    void ShowDetails() override;
    void SetSendCommand(const QString& caption, bool enabled) override;
    void SetBusy(bool busy) override;
    void Progress(const mail::SendRunProgress& progress) override;

    std::unique_ptr<Ui::TfrmEmailClients> form_;
    WindowMemory memory_;
    std::function<bool()> checkInternet_;
    std::optional<ui::HourglassCursor> hourglass_;
    bool running_ = false;
    mail::SendRunControl* control_ = nullptr;  // the run's, while it runs
    mail::SendRunProgress progress_;
    bool progressChanged_ = false;  // not yet shown
    QStringList pendingStatus_;     // status lines of the run not yet shown, oldest first
    mail::SendRunReport lastEarlyEnd_;
    int previewRow_ = -1;
    bool restoringDraft_ = false;  // the fields are being filled from a draft
    // What the open preview window fills with, made once for it: the client table's other
    // columns (when the mailing names one), and the formatted body rendered for its Markdown.
    std::optional<mail::ClientColumns> previewColumns_;
    // Where the formatted body's pictures named by a relative path are: the folder of the
    // mailing file opened last, else the user's home.
    QString markdownFolder_;
    QString previewMarkdown_;
    std::optional<mail::FormattedBody> previewFormatted_;
};

// Set while ShowEmailClients shows the window.
extern TfrmEmailClients* frmEmailClients;

// Opens the composition window modally on the main window's connection, with `draft` when
// one is given. An error while the window is created is swallowed without a message.
void ShowEmailClients(const mail::MailingDraft* draft = nullptr);

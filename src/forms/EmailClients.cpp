#include "forms/EmailClients.h"

#include "common/uGeneralCalcs.h"
#include "forms/EmailFailedShow.h"
#include "forms/FormattedText.h"
#include "forms/GetText.h"
#include "forms/Main.h"
#include "forms/MessagePreview.h"
#include "forms/RecipientBar.h"
#include "forms/RunReport.h"
#include "forms/SelectMailPar.h"
#include "forms/ui_EmailClients.h"
#include "mail/BackgroundTransport.h"
#include "mail/MailSettings.h"
#include "mail/Mailing.h"
#include "mail/MailingChecks.h"
#include "mail/MailingFile.h"
#include "mail/MergeValues.h"
#include "mail/MessageAssembly.h"
#include "mail/RecipientSelection.h"
#include "mail/SendRun.h"
#include "mail/ShownTexts.h"
#include "mail/TestMessage.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PoliteAnnouncement.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>

TfrmEmailClients* frmEmailClients = nullptr;

namespace {

// Pictures of the main window's image list.
constexpr int kCloseImage = 0;
constexpr int kSendImage = 7;
constexpr int kInsertImage = 9;

// The size a first opening has: the first version's 730 by 527, with room below the tabs for
// the run's panel (34) and under the recipient list for its commands (40).
const QSize kOpeningSize(730, 527 + 34 + 40);
constexpr int kAddressColumnWidth = 300;

// "m:ss", or "h:mm:ss" from an hour on.
QString durationText(qint64 ms) {
    // Part seconds are dropped, so 59,999 ms still shows as 0:59.
    const qint64 seconds = ms / 1000;
    // Minutes are padded only behind an hour figure: 3,725,000 ms is 3725 s and gives 1:02:05,
    // while 65,000 ms gives 1:05.
    const int minuteWidth = seconds >= 3600 ? 2 : 1;
    const QString minutes = QStringLiteral("%1:%2")
                                .arg(seconds / 60 % 60, minuteWidth, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QString::number(seconds / 3600) + QLatin1Char(':') + minutes : minutes;
}

// The pace is the operator's own choice, kept in the user's settings (not the database).
int rememberedPace() {
    QSettings settings(QSettings::UserScope, QStringLiteral("ORVESSA"), QStringLiteral("Tessaly"));
    // With nothing stored the pace is 0, which the run panel labels as no limit.
    return settings.value(QLatin1String(TfrmEmailClients::kPaceKey), 0).toInt();
}

void rememberPace(int perMinute) {
    QSettings settings(QSettings::UserScope, QStringLiteral("ORVESSA"), QStringLiteral("Tessaly"));
    settings.setValue(QLatin1String(TfrmEmailClients::kPaceKey), perMinute);
}

// `to`'s colours for `role`, in every state, are `from`'s for `source`.
void takeColour(QPalette& to, QPalette::ColorRole role, const QPalette& from,
                QPalette::ColorRole source) {
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        to.setColor(group, role, from.color(group, source));
}

// Shifts only a to z, by the distance between the two cases, and leaves every other character
// alone, whatever the locale. `text` is a copy, so the caller's string is unchanged.
QString toUpperAsciiLetters(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

// The widgets inside `container` that Tab stops at, in the order Tab reaches them.
QList<QWidget*> tabStopsIn(QWidget* container) {
    QList<QWidget*> stops;
    QWidget* next = container->nextInFocusChain();
    for (int steps = 0; next != container && steps < 1000; ++steps) {
        if (container->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) &&
            !next->focusProxy())
            stops.append(next);
        next = next->nextInFocusChain();
    }
    return stops;
}

}  // namespace

TfrmEmailClients::TfrmEmailClients(db::Connection& con, const QVector<QIcon>& pictures,
                                   std::function<bool()> checkInternet, QWidget* parent)
    : QDialog(parent),
      qrClients(&con),
      form_(std::make_unique<Ui::TfrmEmailClients>()),
      memory_{QStringLiteral("EmailClients"), kOpeningSize, {}},
      checkInternet_(std::move(checkInternet)) {
    form_->setupUi(this);
    takeControls();
    qrClients.addSqlLine(QString::fromLatin1(mail::kAllClientsStatement));

    buildMenuAndToolBar(pictures);
    buildRecipientsTab();
    buildMessageTab();
    buildRecipientCommands();
    buildRunPanel();
    applyThemeColours();
    keepTabOrderInReadingOrder();
    // The kept widths win over the ones the list starts with.
    memory_.tables = {lst1->horizontalHeader()};
    memory_.restore(*this);

    SMTP.onStatus = [this](const QString& text) { SMTPStatus(text); };
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
    watchForDraft();
}

TfrmEmailClients::~TfrmEmailClients() = default;

void TfrmEmailClients::takeControls() {
    MainMenu1 = form_->MainMenu1;
    File1 = form_->File1;
    Sendemail1 = form_->Sendemail1;
    InsertParameter1 = form_->InsertParameter1;
    Close1 = form_->Close1;
    OpenMailing1 = form_->OpenMailing1;
    SaveMailing1 = form_->SaveMailing1;
    SendTest1 = form_->SendTest1;
    JvToolBar1 = form_->JvToolBar1;
    btnNew = form_->btnNew;
    btnDel = form_->btnDel;
    btnSendTest = form_->btnSendTest;
    ToolButton4 = form_->ToolButton4;
    Format1 = form_->Format1;
    FormattedMessage1 = form_->FormattedMessage1;
    Bold1 = form_->Bold1;
    Italic1 = form_->Italic1;
    Heading1 = form_->Heading1;
    Heading2 = form_->Heading2;
    NormalText1 = form_->NormalText1;
    BulletList1 = form_->BulletList1;
    NumberedList1 = form_->NumberedList1;
    InsertLink1 = form_->InsertLink1;
    InsertPicture1 = form_->InsertPicture1;
    PageControl1 = form_->PageControl1;
    TabSheet1 = form_->TabSheet1;
    TabSheet2 = form_->TabSheet2;
    TabSheet3 = form_->TabSheet3;
    dbeServer = form_->dbeServer;
    dbeFrom = form_->dbeFrom;
    dbeReplyTo = form_->dbeReplyTo;
    dbeSubject = form_->dbeSubject;
    dbeAttach = form_->dbeAttach;
    Button3 = form_->Button3;
    cxGroupBox1 = form_->cxGroupBox1;
    dbeStatus = form_->dbeStatus;
    lst1 = form_->lst1;
    Memo1 = form_->Memo1;
    tbFormat = form_->tbFormat;
    memFormatted = form_->memFormatted;
    spnPace = form_->spnPace;
    pbRun = form_->pbRun;
    lblRunCounts = form_->lblRunCounts;
    btnStop = form_->btnStop;
    btnTickNotMailed = form_->btnTickNotMailed;
    chkAlsoFailed = form_->chkAlsoFailed;
    btnPreview = form_->btnPreview;
}

void TfrmEmailClients::buildMenuAndToolBar(const QVector<QIcon>& pictures) {
    btnNew->setIcon(pictures.value(kSendImage));
    btnDel->setIcon(pictures.value(kInsertImage));
    btnSendTest->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ToolButton4->setIcon(pictures.value(kCloseImage));
    // The tool buttons are clicked, or reached through the File menu and Ctrl+Return; Tab
    // goes through the tabs' controls.
    for (QAction* button : JvToolBar1->actions()) {
        if (QWidget* widget = JvToolBar1->widgetForAction(button))
            widget->setFocusPolicy(Qt::NoFocus);
    }

    for (QAction* send : {Sendemail1, btnNew})
        connect(send, &QAction::triggered, this,
                [this] { ui::runAsEvent([this] { Sendemail1Click(); }); });
    for (QAction* insert : {InsertParameter1, btnDel})
        connect(insert, &QAction::triggered, this,
                [this] { ui::runAsEvent([this] { InsertParameter1Click(); }); });
    for (QAction* close : {Close1, ToolButton4})
        connect(close, &QAction::triggered, this, &QDialog::close);
    for (QAction* test : {SendTest1, btnSendTest})
        connect(test, &QAction::triggered, this,
                [this] { ui::runAsEvent([this] { SendTest1Click(); }); });
    connect(OpenMailing1, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { OpenMailing1Click(); }); });
    connect(SaveMailing1, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { SaveMailing1Click(); }); });

    // The menu item itself has no shortcut key; the window has one for it. Through the item,
    // so that a disabled Send (a run under way) sends nothing.
    SendShortcut1 = new QShortcut(this);
    SendShortcut1->setObjectName(QStringLiteral("SendShortcut1"));
    SendShortcut1->setKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(SendShortcut1, &QShortcut::activated, Sendemail1, &QAction::trigger);

    connect(Button3, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { Button3Click(); }); });
}

void TfrmEmailClients::buildRecipientsTab() {
    // The find box and tick commands above the list; the list shows what the find shows.
    RecipientBar1 = new RecipientBar(&recipients, lst1, TabSheet2);
    static_cast<QBoxLayout*>(TabSheet2->layout())->insertWidget(0, RecipientBar1);
    // Every row has the same height, so that a long list lays out without measuring rows.
    lst1->verticalHeader()->hide();
    lst1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lst1->verticalHeader()->setDefaultSectionSize(lst1->fontMetrics().height() + 4);
    QHeaderView* titles = lst1->horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    // The address keeps its width unless dragged; the name takes what the window gains.
    titles->setStretchLastSection(true);
    lst1->setColumnWidth(mail::RecipientListModel::EmailColumn, kAddressColumnWidth);
    lst1->setColumnHidden(mail::RecipientListModel::KeyColumn, true);
}

void TfrmEmailClients::buildMessageTab() {
    markdownFolder_ = QDir::homePath();
    buildFormatCommands();
    showFormattedBody(false);
}

// The required fields in the theme's tip colours (a light yellow in a light theme), the status
// box on the theme's base, and a selection in the list as visible when the list has no focus.
// Set again whenever the theme changes.
void TfrmEmailClients::applyThemeColours() {
    const QPalette& theme = palette();
    for (QLineEdit* required : {dbeServer, dbeAttach}) {
        QPalette colours = required->palette();
        takeColour(colours, QPalette::Base, theme, QPalette::ToolTipBase);
        takeColour(colours, QPalette::Text, theme, QPalette::ToolTipText);
        required->setPalette(colours);
    }
    cxGroupBox1->setBackgroundRole(QPalette::Base);
    cxGroupBox1->setForegroundRole(QPalette::Text);
    QPalette list = lst1->palette();
    list.setColor(QPalette::Inactive, QPalette::Highlight,
                  theme.color(QPalette::Active, QPalette::Highlight));
    list.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  theme.color(QPalette::Active, QPalette::HighlightedText));
    lst1->setPalette(list);
}

void TfrmEmailClients::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyThemeColours();
}

// Tab goes through each tab as it reads: the tab titles, the tab's controls from the top left,
// then the run's panel below the tabs. The recipient commands are made after the form, so
// their place is set here.
void TfrmEmailClients::keepTabOrderInReadingOrder() {
    QList<QWidget*> order{
        PageControl1->tabBar(), dbeServer, dbeFrom, dbeReplyTo, dbeSubject, Button3, dbeStatus};
    order += tabStopsIn(RecipientBar1);
    order +=
        {lst1, btnTickNotMailed, chkAlsoFailed, btnPreview, Memo1, memFormatted, spnPace, btnStop};
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// The Format menu's commands on the tool bar over the formatted body, and their shortcuts,
// which work in the formatted body only (Ctrl+B in the subject field changes nothing). The
// bar shows short captions, so that every command fits the window's width; a screen reader
// names each by its menu caption.
void TfrmEmailClients::buildFormatCommands() {
    for (QAction* command : {Bold1, Italic1, Heading1, Heading2, NormalText1, BulletList1,
                             NumberedList1, InsertLink1, InsertPicture1}) {
        command->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        memFormatted->addAction(command);
    }
    for (QAction* command : tbFormat->actions()) {
        QWidget* button = tbFormat->widgetForAction(command);
        if (!button || command->isSeparator()) continue;
        button->setFocusPolicy(Qt::NoFocus);  // Tab goes from the tab titles to the text
        button->setAccessibleName(
            QString(command->text()).remove(u'&').remove(QStringLiteral("...")));
    }
    connect(FormattedMessage1, &QAction::triggered, this, [this](bool checked) {
        ui::runAsEvent([this, checked] { FormattedMessage1Click(checked); });
    });
    connect(Bold1, &QAction::triggered, this, [this](bool bold) {
        QTextCharFormat format;
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        memFormatted->mergeCurrentCharFormat(format);
    });
    connect(Italic1, &QAction::triggered, this, [this](bool italic) {
        QTextCharFormat format;
        format.setFontItalic(italic);
        memFormatted->mergeCurrentCharFormat(format);
    });
    connect(Heading1, &QAction::triggered, this, [this] { applyHeading(1); });
    connect(Heading2, &QAction::triggered, this, [this] { applyHeading(2); });
    connect(NormalText1, &QAction::triggered, this, [this] { applyHeading(0); });
    connect(BulletList1, &QAction::triggered, this,
            [this] { toggleList(QTextListFormat::ListDisc); });
    connect(NumberedList1, &QAction::triggered, this,
            [this] { toggleList(QTextListFormat::ListDecimal); });
    connect(InsertLink1, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { InsertLink1Click(); }); });
    connect(InsertPicture1, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { InsertPicture1Click(); }); });
    connect(memFormatted, &QTextEdit::currentCharFormatChanged, this,
            [this] { followCharFormat(); });
}

// The bold and italic commands show what the text at the caret is.
void TfrmEmailClients::followCharFormat() {
    const QTextCharFormat format = memFormatted->currentCharFormat();
    Bold1->setChecked(format.fontWeight() > QFont::Normal);
    Italic1->setChecked(format.fontItalic());
}

// Level 1 or 2 makes the caret's paragraph a heading of that level, 0 a normal paragraph;
// the text is sized as the document's own Markdown reader sizes headings.
void TfrmEmailClients::applyHeading(int level) {
    QTextCursor cursor = memFormatted->textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    block.setHeadingLevel(level);
    cursor.setBlockFormat(block);
    QTextCharFormat size;
    size.setProperty(QTextFormat::FontSizeAdjustment, level == 0 ? 0 : 3 - level);
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.mergeCharFormat(size);
    memFormatted->mergeCurrentCharFormat(size);
    cursor.endEditBlock();
}

// The caret's paragraph joins a list of `style`, or leaves it when it is in one already.
void TfrmEmailClients::toggleList(int style) {
    QTextCursor cursor = memFormatted->textCursor();
    QTextList* list = cursor.currentList();
    if (list && list->format().style() == QTextListFormat::Style(style)) {
        list->remove(cursor.block());
        QTextBlockFormat block = cursor.blockFormat();
        block.setIndent(0);
        cursor.setBlockFormat(block);
        return;
    }
    cursor.createList(QTextListFormat::Style(style));
}

// The selected text (or the address itself) becomes a link to the address asked for.
void TfrmEmailClients::InsertLink1Click() {
    const QString address = PromptForText(tr("Link Address")).trimmed();
    if (address.isEmpty()) return;
    QTextCursor cursor = memFormatted->textCursor();
    const QTextCharFormat before = cursor.charFormat();
    QTextCharFormat link = before;
    link.setAnchor(true);
    link.setAnchorHref(address);
    link.setForeground(palette().color(QPalette::Link));
    link.setFontUnderline(true);
    const QString text = cursor.hasSelection() ? cursor.selectedText() : address;
    cursor.insertText(text, link);
    memFormatted->setTextCursor(cursor);
    memFormatted->setCurrentCharFormat(before);  // typing on is no longer the link
}

// A picture file goes into the text at the caret; the message carries it with it.
void TfrmEmailClients::InsertPicture1Click() {
    const QString path = ui::FileDialogs::openFile(
        this, tr("Insert Picture"), tr("Pictures (*.png *.jpg *.jpeg *.gif);;All files (*)"));
    if (path.isEmpty()) return;
    const QFileInfo file(path);
    QTextImageFormat picture;
    picture.setName(QString::fromUtf8(QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded()));
    // The alternative text, which the plain-text part and a reader without pictures show:
    // the file's name without its type.
    picture.setProperty(QTextFormat::ImageAltText, file.completeBaseName());
    memFormatted->textCursor().insertImage(picture);
}

bool TfrmEmailClients::formattedBody() const { return FormattedMessage1->isChecked(); }

QString TfrmEmailClients::bodyMarkdown() const { return MarkdownOf(*memFormatted->document()); }

void TfrmEmailClients::showFormattedBody(bool formatted) {
    FormattedMessage1->setChecked(formatted);
    Memo1->setVisible(!formatted);
    tbFormat->setVisible(formatted);
    memFormatted->setVisible(formatted);
    for (QAction* command : {Bold1, Italic1, Heading1, Heading2, NormalText1, BulletList1,
                             NumberedList1, InsertLink1, InsertPicture1})
        command->setEnabled(formatted);
}

namespace {

// The document's text without the marks that stand for its pictures.
QString textOf(const QTextDocument& document) {
    return document.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

// True when `document` holds nothing a plain text would not: no emphasis, heading, list,
// link or picture.
bool holdsOnlyText(const QTextDocument& document) {
    QTextDocument plain;
    plain.setPlainText(document.toPlainText());
    return plain.toMarkdown() == document.toMarkdown();
}

}  // namespace

void TfrmEmailClients::FormattedMessage1Click(bool formatted) {
    const bool wasFormatted = !memFormatted->isHidden();
    if (formatted != wasFormatted) {
        if (formatted) {
            memFormatted->setPlainText(Memo1->toPlainText());
        } else {
            if (!holdsOnlyText(*memFormatted->document()) &&
                ui::MessageBoxes::show(ui::BoxKind::Confirmation,
                                       tr("Make the message plain text? Its "
                                          "formatting (bold, headings, lists, links "
                                          "and pictures) is dropped."),
                                       this) != ui::Answer::Yes) {
                FormattedMessage1->setChecked(true);
                return;
            }
            Memo1->setPlainText(textOf(*memFormatted->document()));
        }
    }
    showFormattedBody(formatted);
    // The body is what the person goes on with: its tab comes forward, its editor takes keys.
    PageControl1->setCurrentWidget(TabSheet3);
    (formatted ? static_cast<QWidget*>(memFormatted) : Memo1)->setFocus();
    draftChanged();
}

void TfrmEmailClients::buildRecipientCommands() {
    connect(btnTickNotMailed, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { TickNotMailedClick(); }); });
    connect(btnPreview, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { PreviewClick(); }); });
    connect(lst1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::runAsEvent([this] { previewClientAtCurrentRow(); }); });
    connect(&recipients, &QAbstractItemModel::dataChanged, this,
            [this] { ui::runAsEvent([this] { followTicksInPreview(); }); });
    connect(&recipients, &QAbstractItemModel::modelReset, this,
            [this] { ui::runAsEvent([this] { followTicksInPreview(); }); });
}

void TfrmEmailClients::buildRunPanel() {
    spnPace->setValue(rememberedPace());
    connect(spnPace, &QSpinBox::valueChanged, this, [](int value) { rememberPace(value); });
    connect(btnStop, &QPushButton::clicked, this, [this] { StopClick(); });
}

void TfrmEmailClients::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shifts the window by the distance between the two centres. On a free area of 1920 by 1080
    // its centre is (959, 539); a frame of 730 by 601 at (100, 100) has its centre at (464, 400),
    // so the window moves to (595, 239).
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - frameGeometry().center() + pos());
    ui::runAsEvent([this] { FormShow(); });
}

void TfrmEmailClients::setVisible(bool visible) {
    QDialog::setVisible(visible);
    // An opening dialog selects the whole text of its focused field; a subject put back from
    // a draft is to be continued, not typed over.
    if (visible) dbeSubject->end(false);
}

void TfrmEmailClients::FormShow() {
    AttachmentList.clear();
    dbeServer->setText(mail::MailSettings.SMTP);
    dbeFrom->setText(mail::MailSettings.FromEmail);
    // The subject is what the operator writes first; server and sender come filled in.
    dbeSubject->setFocus();
    fillRecipientList();
    // A mailing to finish from the history is not written over the kept draft until the
    // operator changes it; otherwise the kept draft is offered.
    const bool toFinish = draft.has_value();
    restoringDraft_ = true;
    takeDraft();
    restoringDraft_ = false;
    if (!toFinish) offerDraft();
}

QString TfrmEmailClients::ContinueDraftQuestion(const QDateTime& savedAt) {
    return tr("Continue the unsent mailing of %1?")
        .arg(QLocale().toString(savedAt, QLocale::ShortFormat));
}

// Every change to the mailing's fields is written to the draft once typing pauses.
void TfrmEmailClients::watchForDraft() {
    draftTimer = new QTimer(this);
    draftTimer->setObjectName(QStringLiteral("draftTimer"));
    draftTimer->setSingleShot(true);
    draftTimer->setInterval(kDraftDelayMs);
    connect(draftTimer, &QTimer::timeout, this, [this] { keepDraft(); });
    connect(dbeSubject, &QLineEdit::textChanged, this, [this] { draftChanged(); });
    connect(dbeReplyTo, &QLineEdit::textChanged, this, [this] { draftChanged(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { draftChanged(); });
    connect(memFormatted, &QTextEdit::textChanged, this, [this] { draftChanged(); });
    connect(spnPace, &QSpinBox::valueChanged, this, [this] { draftChanged(); });
}

void TfrmEmailClients::draftChanged() {
    if (restoringDraft_) return;
    draftTimer->start();
    if (previewWindow) updatePreview();
}

void TfrmEmailClients::keepDraft() {
    draftTimer->stop();
    const mail::ComposeDraft current = currentMailing();
    try {
        if (current.isEmpty())
            drafts.clear();
        else
            drafts.save(current);
    } catch (const mail::DraftError& e) {
        AddStatusLine(QString::fromUtf8(e.what()));
    }
}

// A draft left by an earlier opening, closed or crashed: Yes puts it back, No drops it,
// Cancel leaves it for the next opening.
void TfrmEmailClients::offerDraft() {
    const std::optional<mail::ComposeDraft> kept = drafts.load();
    if (!kept || kept->isEmpty()) return;
    switch (ui::MessageBoxes::show(ui::BoxKind::Confirmation, ContinueDraftQuestion(kept->savedAt),
                                   this)) {
    case ui::Answer::Yes: restoreDraft(*kept); break;
    case ui::Answer::No: drafts.clear(); break;
    default: break;
    }
}

// What the window holds of the mailing, as a draft or a mailing file keeps it.
mail::ComposeDraft TfrmEmailClients::currentMailing() const {
    mail::ComposeDraft mailing;
    mailing.subject = dbeSubject->text();
    mailing.body = Memo1->toPlainText();
    mailing.formatted = formattedBody();
    if (mailing.formatted) mailing.markdown = bodyMarkdown();
    mailing.attachments = AttachmentList;
    mailing.replyTo = dbeReplyTo->text();
    mailing.pacePerMinute = spnPace->value();
    return mailing;
}

void TfrmEmailClients::restoreDraft(const mail::ComposeDraft& kept) {
    restoringDraft_ = true;
    dbeSubject->setText(kept.subject);
    Memo1->setPlainText(kept.body);
    // A formatted body's pictures named by a relative path show from the mailing's folder.
    memFormatted->document()->setBaseUrl(QUrl::fromLocalFile(markdownFolder_ + QLatin1Char('/')));
    memFormatted->setMarkdown(kept.markdown);
    showFormattedBody(kept.formatted);
    dbeReplyTo->setText(kept.replyTo);
    AttachmentList = kept.attachments;
    showAttachments();
    spnPace->setValue(kept.pacePerMinute);
    restoringDraft_ = false;
}

void TfrmEmailClients::takeDraft() {
    if (!draft) return;
    dbeSubject->setText(draft->subject);
    Memo1->setPlainText(draft->body);
    AttachmentList = draft->attachments;
    showAttachments();
    const QSet<qint32> ids(draft->clientIds.begin(), draft->clientIds.end());
    for (int row = 0; row < recipients.RowCount(); ++row)
        recipients.setTicked(row, ids.contains(recipients.KeyOf(row)));
    if (!draft->changedAttachments.isEmpty())
        ui::showWarning(tr("These attachments changed or are gone since the mailing was sent and "
                           "were left out: ") +
                        draft->changedAttachments.join(QStringLiteral(", ")));
    draft.reset();
}

void TfrmEmailClients::fillRecipientList() {
    OpenQuery(qrClients);
    QVector<mail::RecipientRow> rows;
    rows.reserve(qrClients.recordCount());
    try {
        qrClients.first();
        while (!qrClients.eof()) {
            rows.append({qrClients.asString(QStringLiteral("Email")),
                         qrClients.asString(QStringLiteral("FullName")),
                         qint32(qrClients.asInteger(QStringLiteral("ID"))), true});
            qrClients.next();
        }
        qrClients.first();
    } catch (...) {
        recipients.setRows(std::move(rows));  // the rows read up to the error stay listed
        throw;
    }
    recipients.setRows(std::move(rows));
}

void TfrmEmailClients::FormClose() {
    if (draftTimer->isActive()) keepDraft();  // what was typed last is kept too
    memory_.remember(*this);
    CloseQuery(qrClients);
}

// The window's state for the length of one run; every way out restores it.
class TfrmEmailClients::RunScope {
public:
    RunScope(TfrmEmailClients& w, mail::SendRunControl& control) : w_(w) {
        w_.running_ = true;
        w_.control_ = &control;
        w_.progress_ = {};
        w_.progressChanged_ = false;
        w_.btnStop->setEnabled(true);
        w_.pbRun->setRange(0, 1);
        w_.pbRun->setValue(0);
        w_.pbRun->setFormat(QString());
        w_.lblRunCounts->clear();
        qApp->installEventFilter(&w_);
    }
    ~RunScope() {
        qApp->removeEventFilter(&w_);
        w_.applyProgress();
        w_.btnStop->setEnabled(false);
        w_.control_ = nullptr;
        w_.running_ = false;
    }

private:
    TfrmEmailClients& w_;
};

namespace {

// Set while a run goes on, for the signal handler: a logout's SIGTERM or a closed
// terminal's SIGHUP ends the run as Stop does, after the message in flight.
std::atomic<mail::SendRunControl*> signalledRun{nullptr};

extern "C" void stopRunOnSignal(int signal) {
    if (mail::SendRunControl* control = signalledRun.load()) {
        control->stopRequested = true;
        return;
    }
    // No run: the signal ends the program as it would have without this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// SIGTERM and SIGHUP stop the window's run for as long as it goes on.
class StopOnSignals {
public:
    explicit StopOnSignals(mail::SendRunControl& control) {
        signalledRun = &control;
        struct sigaction action {};
        action.sa_handler = stopRunOnSignal;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGTERM, SIGHUP}) sigaction(signal, &action, &before_[index(signal)]);
    }
    ~StopOnSignals() {
        for (int signal : {SIGTERM, SIGHUP}) sigaction(signal, &before_[index(signal)], nullptr);
        signalledRun = nullptr;
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    static int index(int signal) { return signal == SIGTERM ? 0 : 1; }
    struct sigaction before_[2]{};
};

mail::MailingAnswer answerOf(ui::Answer answer) {
    switch (answer) {
    case ui::Answer::Yes: return mail::MailingAnswer::Yes;
    case ui::Answer::No: return mail::MailingAnswer::No;
    default: return mail::MailingAnswer::Cancel;
    }
}

}  // namespace

void TfrmEmailClients::Sendemail1Click() {
    if (running_) return;  // a second run never starts inside the first
    mail::SendRunControl control;
    control.pacePerMinute = spnPace->value();
    const auto stopRequested = [&control] { return control.stopRequested.load(); };
    mail::BackgroundTransport background(SMTP, stopRequested, [this] { keepAlive(); });
    background.onStatus = [this](const QString& text) { SMTPStatus(text); };
    mail::SteadyRunClock clock([this] { keepAlive(); });

    mail::Mailing mailing;
    mailing.run.fields = currentFields();
    mailing.run.settings = {mail::MailSettings.Type, mail::MailSettings.Port,
                            mail::MailSettings.Username, mail::MailSettings.Password,
                            mail::MailSettings.SSL};
    mailing.run.control = &control;
    mailing.run.runClock = runClock ? runClock : &clock;
    mailing.run.mail = &background;
    mailing.run.clients = &qrClients;
    mailing.run.selectedIds = &SelectedIds;
    mailing.run.window = this;
    mailing.list = &recipients;
    mailing.databaseFile =
        db::parseConnectionText(qrClients.connection()->connectionString()).dataSource;

    RunScope scope(*this, control);
    StopOnSignals stopOnSignals(control);
    const mail::SendRunResult::Outcome outcome = mail::RunMailing(mailing, *this).outcome;
    if (outcome == mail::SendRunResult::Outcome::NothingLeft)
        Information(mail::Shown(mail::kNothingLeftMessage));
    // Every chosen client was tried (or had it already): the mailing is sent, no draft.
    if (outcome == mail::SendRunResult::Outcome::Finished ||
        outcome == mail::SendRunResult::Outcome::NothingLeft) {
        draftTimer->stop();
        drafts.clear();
    }
}

bool TfrmEmailClients::ConfirmSend(const QString& question) {
    return ui::MessageBoxes::show(ui::BoxKind::Confirmation, question, this) == ui::Answer::Yes;
}

bool TfrmEmailClients::StartNewLog(const QString& problem) {
    const QString question =
        tr("%1.\rStart a new, empty send log? The damaged one is kept aside, and the earlier "
           "deliveries can then no longer be checked: clients who already received a mailing "
           "may get it again.")
            .arg(problem);
    return ui::MessageBoxes::show(ui::BoxKind::Confirmation, question, this) == ui::Answer::Yes;
}

mail::MailingAnswer TfrmEmailClients::SkipEarlierDeliveries(const QString& question) {
    return answerOf(ui::MessageBoxes::show(ui::BoxKind::Confirmation, question, this));
}

mail::MailingAnswer TfrmEmailClients::SkipPossibleDeliveries(const QString& question) {
    return answerOf(ui::MessageBoxes::show(ui::BoxKind::Confirmation, question, this));
}

mail::MailingAnswer TfrmEmailClients::OneMessagePerAddress(const QString& question) {
    return answerOf(ui::MessageBoxes::show(ui::BoxKind::Confirmation, question, this));
}

// A tag such as "[URGENT]" is meant as typed; a misspelt placeholder is not: only Yes sends.
bool TfrmEmailClients::SendUnknownAsTyped(const QString&, const QString& question,
                                          const QStringList&) {
    return ui::MessageBoxes::show(ui::BoxKind::Confirmation, question, this) == ui::Answer::Yes;
}

// The box names the first clients; the rest are counted.
mail::MailingAnswer TfrmEmailClients::SendWithEmptyValues(const QString& question,
                                                          const QStringList&, const QStringList&) {
    return answerOf(ui::MessageBoxes::show(ui::BoxKind::Confirmation, question, this));
}

bool TfrmEmailClients::LeaveOutUnattachable(const QString& question, const QStringList&) {
    return ui::MessageBoxes::show(ui::BoxKind::OkCancel, question, this) == ui::Answer::Ok;
}

// Called between and during the calls that wait on the server, at least every 50 ms: what
// the run has shown since is painted together, status lines and progress alike.
void TfrmEmailClients::keepAlive() {
    showPendingStatus();
    if (progressChanged_) applyProgress();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TfrmEmailClients::StopClick() {
    if (!running_ || !control_ || control_->stopRequested) return;
    control_->stopRequested = true;
    btnStop->setEnabled(false);
    AddStatusLine(tr("Stopping after the message in flight"));
}

// While a run goes on, only Stop and the boxes the run itself shows take input.
bool TfrmEmailClients::inputAllowedDuringRun(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    // A shortcut key reaches the shortcut or command itself: judged as the window it belongs to.
    if (qobject_cast<QShortcut*>(receiver) || qobject_cast<QAction*>(receiver))
        widget = qobject_cast<QWidget*>(receiver->parent());
    if (!widget) return true;  // the event reaches its widget next, and is judged there
    if (widget == btnStop) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this && widget->window() == modal;
}

// Returning true swallows the event before its receiver sees it; false lets it go on as usual.
bool TfrmEmailClients::eventFilter(QObject* watched, QEvent* event) {
    if (!running_) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Escape is a stop request only inside this window. In a box shown by the run it falls
        // through to the check below and does what it normally does there.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && widget &&
            widget->window() == this) {
            StopClick();
            return true;
        }
        return !inputAllowedDuringRun(watched);
    }
    case QEvent::KeyRelease:
    // Shortcuts are held back too, or a menu key could start a command without the menu being
    // touched.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu: return !inputAllowedDuringRun(watched);
    // Painting, timers and all other kinds pass, so the window keeps redrawing. A close request
    // also passes here and is refused by closeEvent.
    default: return false;
    }
}

void TfrmEmailClients::keyPressEvent(QKeyEvent* event) {
    // The window has no Cancel: Escape never closes it and loses a composed mailing.
    if (event->key() == Qt::Key_Escape) {
        if (running_) StopClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmEmailClients::closeEvent(QCloseEvent* event) {
    if (running_) {
        // Closing would end in FormClose, which closes qrClients while the run still holds a
        // pointer to it.
        event->ignore();  // closed only after the run, or after Stop has ended it
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmEmailClients::TickNotMailedClick() {
    QSet<qint32> wanted;
    for (const mail::RunClient& c : lastEarlyEnd_.notTried) wanted.insert(c.id);
    if (chkAlsoFailed->isChecked()) {
        for (const mail::FailedClient& f : lastEarlyEnd_.failed) wanted.insert(f.client.id);
        for (const mail::RunClient& c : lastEarlyEnd_.unknown) wanted.insert(c.id);
    }
    for (int row = 0; row < recipients.rowCount(); ++row)
        recipients.setTicked(row, wanted.contains(recipients.KeyOf(row)));
}

QVector<int> TfrmEmailClients::tickedRows() const {
    QVector<int> rows;
    for (int row = 0; row < recipients.RowCount(); ++row)
        if (recipients.IsTicked(row)) rows.append(row);
    return rows;
}

namespace {

// The first ticked row at or after `row`, else the last before it; -1 when none is ticked.
int tickedNear(const QVector<int>& ticked, int row) {
    const auto after = std::lower_bound(ticked.begin(), ticked.end(), row);
    if (after != ticked.end()) return *after;
    return ticked.isEmpty() ? -1 : ticked.last();
}

}  // namespace

void TfrmEmailClients::PreviewClick() {
    if (!previewWindow) {
        previewWindow = new TfrmMessagePreview(this);
        previewWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(previewWindow, &TfrmMessagePreview::nextClicked, this,
                [this] { ui::runAsEvent([this] { PreviewNextClick(); }); });
        connect(previewWindow, &TfrmMessagePreview::previousClicked, this,
                [this] { ui::runAsEvent([this] { PreviewPreviousClick(); }); });
        // Each preview window reads the client table's columns afresh, once.
        previewColumns_.reset();
    }
    previewRow_ = tickedRowNearCursor();
    updatePreview();
    previewWindow->show();
    previewWindow->raise();
}

// The client under the cursor when ticked, else the nearest ticked one: never a client the
// run would not mail. -1 when none is ticked.
int TfrmEmailClients::tickedRowNearCursor() const {
    const auto* shown = qobject_cast<const QAbstractProxyModel*>(lst1->model());
    const QModelIndex current =
        shown ? shown->mapToSource(lst1->currentIndex()) : lst1->currentIndex();
    return tickedNear(tickedRows(), current.isValid() ? current.row() : 0);
}

void TfrmEmailClients::PreviewNextClick() {
    const QVector<int> ticked = tickedRows();
    const auto next = std::upper_bound(ticked.begin(), ticked.end(), previewRow_);
    if (next != ticked.end()) previewRow_ = *next;
    updatePreview();
}

void TfrmEmailClients::PreviewPreviousClick() {
    const QVector<int> ticked = tickedRows();
    const auto at = std::lower_bound(ticked.begin(), ticked.end(), previewRow_);
    if (at != ticked.begin()) previewRow_ = *(at - 1);
    updatePreview();
}

// The cursor moved in the list: a ticked client under it is previewed.
void TfrmEmailClients::previewClientAtCurrentRow() {
    if (!previewWindow) return;
    const auto* shown = qobject_cast<const QAbstractProxyModel*>(lst1->model());
    const QModelIndex current =
        shown ? shown->mapToSource(lst1->currentIndex()) : lst1->currentIndex();
    if (!current.isValid() || !recipients.IsTicked(current.row())) return;
    previewRow_ = current.row();
    updatePreview();
}

// The client previewed was unticked (or the list refilled): the nearest ticked one instead.
void TfrmEmailClients::followTicksInPreview() {
    if (!previewWindow) return;
    if (previewRow_ < 0 || previewRow_ >= recipients.RowCount() ||
        !recipients.IsTicked(previewRow_))
        previewRow_ = tickedNear(tickedRows(), std::max(previewRow_, 0));
    updatePreview();
}

void TfrmEmailClients::updatePreview() {
    if (!previewWindow) return;
    const QVector<int> ticked = tickedRows();
    const qsizetype position = ticked.indexOf(previewRow_);
    if (position < 0) {
        previewRow_ = -1;
        previewWindow->showNothing();
        return;
    }
    const mail::RecipientRow& client = recipients.rows().at(previewRow_);
    const mail::SendRunFields fields = currentFields();
    if (!previewColumns_ &&
        mail::NeedsClientColumns(QStringList{fields.subject, fields.body, fields.markdown} +
                                 fields.attachments))
        previewColumns_ = mail::ClientColumns::Read(*qrClients.connection());
    if (fields.markdown != previewMarkdown_ || (!fields.markdown.isEmpty() && !previewFormatted_)) {
        previewMarkdown_ = fields.markdown;
        previewFormatted_.reset();
        if (!fields.markdown.isEmpty()) {
            try {
                previewFormatted_ =
                    mail::FormattedBody::Render(fields.markdown, fields.markdownFolder);
            } catch (const mail::FormattedBodyError& e) {
                previewWindow->showProblem(QString::fromUtf8(e.what()));
                return;
            }
        }
    }
    const mail::MessageClient shown{
        client.fullName, client.email,
        previewColumns_ ? previewColumns_->valuesOf(client.id) : QHash<QString, QString>()};
    previewWindow->showMessage(
        mail::PreviewMessage(
            fields, shown, previewFormatted_ ? &*previewFormatted_ : nullptr,
            [] { return QDateTime::currentDateTime(); }, mail::SeparatorsOf(QLocale::system())),
        int(position) + 1, int(ticked.size()));
}

// The mailing as the window holds it now, as the run, the test message and the preview take
// it. A formatted body's pictures inserted here are named by full paths (file addresses); one
// named by a relative path is looked for in the folder of the mailing file it was opened from,
// else in the user's home.
mail::SendRunFields TfrmEmailClients::currentFields() const {
    mail::SendRunFields fields{dbeServer->text(), dbeFrom->text(), dbeSubject->text(),
                               Memo1->toPlainText(), AttachmentList};
    if (formattedBody()) {
        fields.body = textOf(*memFormatted->document());
        fields.markdown = bodyMarkdown();
        fields.markdownFolder = markdownFolder_;
    }
    fields.replyTo = dbeReplyTo->text();
    return fields;
}

void TfrmEmailClients::FilterCheckedRecipients() {
    mail::FilterCheckedRecipients(qrClients, recipients, SelectedIds);
}

// Removes the space character only; tabs and line breaks stay.
QString TfrmEmailClients::RemoveSpaces(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

// The placeholders the picker offers below its buttons: the first and last name and the
// client table's other columns. A table that cannot be read leaves the picker's own four.
QStringList TfrmEmailClients::morePlaceholderCaptions() {
    QStringList columns;
    try {
        columns = mail::ClientTableColumns(*qrClients.connection());
    } catch (const db::DbError&) {
        // the picker then offers what every mailing has
    }
    QStringList captions;
    for (const mail::PlaceholderChoice& choice : mail::PlaceholderChoices(columns)) {
        if (choice.placeholder == QLatin1String(mail::kFullNamePlaceholder) ||
            choice.placeholder == QLatin1String(mail::kDatePlaceholder) ||
            choice.placeholder == QLatin1String(mail::kTimePlaceholder))
            continue;
        captions.append(choice.caption);
    }
    return captions;
}

void TfrmEmailClients::InsertParameter1Click() {
    const QString chosen = SelectEmailParameter(morePlaceholderCaptions());
    if (chosen.isEmpty()) return;
    const QString placeholder =
        QStringLiteral("[") + toUpperAsciiLetters(RemoveSpaces(chosen)) + QStringLiteral("]");
    // The body editor in use keeps its caret and selection while another control has the
    // focus; the placeholder goes in as text, in the format at the caret.
    if (formattedBody())
        memFormatted->insertPlainText(placeholder);
    else
        Memo1->insertPlainText(placeholder);
}

// The field shows the chosen paths in the order chosen, joined by ", ".
void TfrmEmailClients::showAttachments() {
    const QString shown = AttachmentList.join(QStringLiteral(", "));
    dbeAttach->setText(shown);
}

void TfrmEmailClients::Button3Click() {
    // A name typed with a placeholder ("/srv/invoices/[ID].pdf") gives each client its own
    // file, checked before the first message.
    const QString path = ui::FileDialogs::openFileOrName(this, tr("Open"), QString());
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile() && !mail::IsClientAttachment(path)) {
        ui::showWarning(tr("There is no file %1. A name that holds a placeholder, "
                           "such as [ID].pdf, names each client's own file.")
                            .arg(path));
        return;
    }
    AttachmentList.append(path);
    showAttachments();
    draftChanged();
}

// The message the client nearest the cursor would get, to the operator: the sender's own
// address unless another is typed. Not a mailing: nothing is logged, nothing is asked.
void TfrmEmailClients::SendTest1Click() {
    if (running_) return;
    const int row = tickedRowNearCursor();
    if (row < 0) {
        ui::showInformation(tr("Tick the client whose message the test shows"));
        return;
    }
    if (!CheckInternetConnection()) {
        ui::showInformation(mail::Shown(mail::kNoInternetMessage));
        return;
    }
    const mail::RecipientRow& client = recipients.rows().at(row);
    mail::TestMessage test{
        currentFields(),
        {mail::MailSettings.Type, mail::MailSettings.Port, mail::MailSettings.Username,
         mail::MailSettings.Password, mail::MailSettings.SSL},
        {client.id, client.email, client.fullName},
        {},
        qrClients.connection()};
    test.to = PromptForText(tr("Enter address to send test email to"),
                            mail::SenderAddressOf(test.fields.from));
    if (test.to.isEmpty()) return;
    if (const QString fault = mail::TestMessageFault(test); !fault.isEmpty()) {
        ui::showInformation(fault);
        return;
    }
    ShowDetails();
    std::optional<ui::HourglassCursor> hourglass(std::in_place);
    try {
        mail::SendTestMessage(SMTP, test);
        hourglass.reset();
        ui::showInformation(mail::Shown(mail::kTestSentMessage));
    } catch (const std::exception& e) {
        hourglass.reset();
        ui::showWarning(mail::TestFailureText(e));
    }
}

QString TfrmEmailClients::MarkdownOfHtml(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toMarkdown(QTextDocument::MarkdownDialectGitHub);
}

// A mailing file, or a message a mail program saved, whose pictures and attachments go into
// the folder beside it or one the person chooses. The opened mailing becomes the draft.
void TfrmEmailClients::OpenMailing1Click() {
    const QString path = ui::FileDialogs::openFile(
        this, tr("Open Mailing"), tr("Mailings and messages (*.mailing *.eml);;All files (*)"));
    if (path.isEmpty()) return;
    const auto partsFolder = [this, &path]() -> std::optional<QString> {
        const QString beside = mail::PartsFolderBeside(path);
        switch (ui::MessageBoxes::show(
            ui::BoxKind::Confirmation,
            tr("Save the message's pictures and attachments in \"%1\"? No chooses "
               "another folder.")
                .arg(beside),
            this)) {
        case ui::Answer::Yes: return beside;
        case ui::Answer::No: {
            const QString chosen =
                ui::FileDialogs::existingFolder(this, tr("Folder for the pictures and attachments"),
                                                QFileInfo(path).absolutePath());
            if (chosen.isEmpty()) return std::nullopt;
            return chosen;
        }
        default: return std::nullopt;
        }
    };
    try {
        const std::optional<mail::ComposeDraft> opened =
            mail::OpenMailingFile(path, partsFolder, MarkdownOfHtml);
        if (!opened) return;
        markdownFolder_ = QFileInfo(path).absolutePath();
        restoreDraft(*opened);
    } catch (const std::exception& e) {
        ui::showWarning(QString::fromUtf8(e.what()));
        return;
    }
    draftChanged();
}

void TfrmEmailClients::SaveMailing1Click() {
    QString path = ui::FileDialogs::saveFile(this, tr("Save Mailing"), tr("Mailings (*.mailing)"));
    if (path.isEmpty()) return;
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) path += QStringLiteral(".mailing");
    try {
        mail::SaveMailingFile(path, currentMailing());
    } catch (const std::exception& e) {
        ui::showWarning(QString::fromUtf8(e.what()));
    }
}

void TfrmEmailClients::SMTPStatus(const QString& text) {
    AddStatusLine(tr("Status: %1").arg(text));
}

// The check is the function passed to the constructor; ShowEmailClients passes the main window's.
// It has to be set, as calling an empty std::function throws.
bool TfrmEmailClients::CheckInternetConnection() { return checkInternet_(); }

// Every box of a run shows the counters as they stand.
void TfrmEmailClients::Information(const QString& text) {
    applyProgress();
    ui::showInformation(text);
}

void TfrmEmailClients::Warning(const QString& text) {
    applyProgress();
    ui::showWarning(text);
}

void TfrmEmailClients::ReportFailures(const QStringList& addresses, const QStringList& reasons) {
    applyProgress();
    if (ui::confirm(mail::Shown(mail::kSomeFailedQuestion))) ::ShowFailedEmails(addresses, reasons);
}

void TfrmEmailClients::ShowDetails() { PageControl1->setCurrentWidget(TabSheet1); }

// Changes the menu entry only. The tool bar button keeps its state, and during a run its clicks
// are turned away by the event filter and by running_.
void TfrmEmailClients::SetSendCommand(const QString& caption, bool enabled) {
    Sendemail1->setText(caption);
    Sendemail1->setEnabled(enabled);
}

void TfrmEmailClients::SetBusy(bool busy) {
    if (busy)
        hourglass_.emplace();
    else
        hourglass_.reset();
}

// While a run goes on, the lines are gathered and shown together wherever the window paints
// (keepAlive, at least every 50 ms) and before every box: one insertion of many lines is laid
// out once, where one insertion each took half the run's time.
void TfrmEmailClients::AddStatusLine(const QString& line) {
    pendingStatus_.append(line);
    if (!running_) showPendingStatus();
}

void TfrmEmailClients::showPendingStatus() {
    if (pendingStatus_.isEmpty()) return;
    const QStringList newestFirst(pendingStatus_.crbegin(), pendingStatus_.crend());
    ui::announcePolitely(dbeStatus, pendingStatus_.join(QLatin1Char('\n')));
    pendingStatus_.clear();
    const QString text = newestFirst.join(QLatin1Char('\n'));
    QTextCursor top(dbeStatus->document());
    top.movePosition(QTextCursor::Start);
    top.insertText(dbeStatus->document()->isEmpty() ? text : text + QLatin1Char('\n'));
}

void TfrmEmailClients::Progress(const mail::SendRunProgress& progress) {
    progress_ = progress;
    progressChanged_ = true;
}

void TfrmEmailClients::applyProgress() {
    showPendingStatus();
    progressChanged_ = false;
    if (progress_.total == 0) return;
    pbRun->setRange(0, progress_.total);
    pbRun->setValue(progress_.done);
    // Numbers as the locale writes them.
    pbRun->setFormat(tr("%L1 of %L2").arg(progress_.done).arg(progress_.total));
    const QString left = progress_.estimatedLeftMs < 0 ? QStringLiteral("-")
                                                       : durationText(progress_.estimatedLeftMs);
    lblRunCounts->setText(tr("Sent: %L1   Failed: %L2   Elapsed: %3   Left: %4")
                              .arg(progress_.sent)
                              .arg(progress_.failed)
                              .arg(durationText(progress_.elapsedMs), left));
}

void TfrmEmailClients::ShowRunReport(const mail::SendRunReport& report) {
    applyProgress();
    lastEarlyEnd_ = report;
    btnTickNotMailed->setEnabled(true);
    chkAlsoFailed->setEnabled(true);
    if (runReport) runReport->close();
    runReport = new TfrmRunReport(report, this);
    runReport->show();
}

void ShowEmailClients(const mail::MailingDraft* draft) {
    ui::showModal(frmEmailClients, [draft] {
        TfrmMain* main = frmMain;
        auto window = std::make_unique<TfrmEmailClients>(
            main->con, main->Img, [main] { return main->CheckInternetConnection(); });
        if (draft) window->draft = *draft;
        return window;
    });
}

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
#include "mail/BackgroundTransport.h"
#include "mail/MailSettings.h"
#include "mail/Mailing.h"
#include "mail/MailingChecks.h"
#include "mail/MailingFile.h"
#include "mail/MergeValues.h"
#include "mail/MessageAssembly.h"
#include "mail/RecipientSelection.h"
#include "mail/SendRun.h"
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
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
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
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>

TfrmEmailClients* frmEmailClients = nullptr;

namespace {

const QColor kFieldYellow(255, 255, 210);
// Room added below the tabs for the run's panel, and in the Recipients tab for its commands
// under the list, so that every control of the tabs keeps its place and size.
constexpr int kRunPanelHeight = 34;
constexpr int kRecipientCommandsHeight = 40;

// "m:ss", or "h:mm:ss" from an hour on.
QString durationText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    const int minuteWidth = seconds >= 3600 ? 2 : 1;
    const QString minutes = QStringLiteral("%1:%2")
                                .arg(seconds / 60 % 60, minuteWidth, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QString::number(seconds / 3600) + QLatin1Char(':') + minutes : minutes;
}

// The pace is the operator's own choice, kept in the user's settings (not the database).
int rememberedPace() {
    QSettings settings(QSettings::UserScope, QStringLiteral("ORVESSA"), QStringLiteral("Tessaly"));
    return settings.value(QLatin1String(TfrmEmailClients::kPaceKey), 0).toInt();
}

void rememberPace(int perMinute) {
    QSettings settings(QSettings::UserScope, QStringLiteral("ORVESSA"), QStringLiteral("Tessaly"));
    settings.setValue(QLatin1String(TfrmEmailClients::kPaceKey), perMinute);
}

void paintBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QLineEdit* fieldWithLabel(QWidget* page, const char* name, const QString& label, int top,
                          int width) {
    auto* caption = new QLabel(label, page);
    caption->move(121, top + 3);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(217, top, width, 21);
    return edit;
}

QString toUpperAsciiLetters(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

}  // namespace

TfrmEmailClients::TfrmEmailClients(db::Connection& con, const QVector<QIcon>& pictures,
                                   std::function<bool()> checkInternet, QWidget* parent)
    : QDialog(parent), qrClients(&con), checkInternet_(std::move(checkInternet)) {
    setObjectName(QStringLiteral("frmEmailClients"));
    setWindowTitle(QStringLiteral("Email Clients"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(730, 527 + kRunPanelHeight + kRecipientCommandsHeight);
    qrClients.addSqlLine(QString::fromLatin1(mail::kAllClientsStatement));

    buildMenuAndToolBar(pictures);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildDetailsTab();
    buildRecipientsTab();
    buildMessageTab();
    buildRecipientCommands();
    PageControl1->setCurrentIndex(0);
    buildRunPanel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(JvToolBar1);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(pbRun->parentWidget());

    SMTP.onStatus = [this](const QString& text) { SMTPStatus(text); };
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
    watchForDraft();
}

TfrmEmailClients::~TfrmEmailClients() = default;

void TfrmEmailClients::buildMenuAndToolBar(const QVector<QIcon>& pictures) {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Sendemail1 = File1->addAction(QStringLiteral("&Send email"));
    Sendemail1->setObjectName(QStringLiteral("Sendemail1"));
    InsertParameter1 = File1->addAction(QStringLiteral("&Insert Parameter"));
    InsertParameter1->setObjectName(QStringLiteral("InsertParameter1"));
    Close1 = File1->addAction(QStringLiteral("&Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    OpenMailing1 = new QAction(QStringLiteral("&Open Mailing..."), this);
    OpenMailing1->setObjectName(QStringLiteral("OpenMailing1"));
    SaveMailing1 = new QAction(QStringLiteral("Save Mailing &As..."), this);
    SaveMailing1->setObjectName(QStringLiteral("SaveMailing1"));
    SendTest1 = new QAction(QStringLiteral("Send a &test to me"), this);
    SendTest1->setObjectName(QStringLiteral("SendTest1"));
    File1->insertActions(Close1, {OpenMailing1, SaveMailing1, SendTest1});
    File1->insertSeparator(Close1);

    JvToolBar1 = new QToolBar(this);
    JvToolBar1->setObjectName(QStringLiteral("JvToolBar1"));
    JvToolBar1->setFixedHeight(29);
    JvToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnNew = JvToolBar1->addAction(pictures.value(7), QStringLiteral("Send Email"));
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnDel = JvToolBar1->addAction(pictures.value(9), QStringLiteral("Insert Parameter"));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnSendTest = JvToolBar1->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                        QStringLiteral("Send a test to me"));
    btnSendTest->setObjectName(QStringLiteral("btnSendTest"));
    ToolButton4 = JvToolBar1->addAction(pictures.value(0), QStringLiteral("Close"));
    ToolButton4->setObjectName(QStringLiteral("ToolButton4"));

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
}

void TfrmEmailClients::buildDetailsTab() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Email Details"));

    dbeServer = fieldWithLabel(TabSheet1, "dbeServer", QStringLiteral("Email Server:"), 22, 273);
    if (auto* caption = TabSheet1->findChildren<QLabel*>().value(0)) {
        QFont bold(QStringLiteral("Arial"), 8);
        bold.setBold(true);
        caption->setFont(bold);
        caption->adjustSize();
    }
    paintBackground(dbeServer, QPalette::Base, kFieldYellow);
    dbeServer->setToolTip(QString::fromLatin1(mail::kEnterServerMessage));
    dbeFrom = fieldWithLabel(TabSheet1, "dbeFrom", QStringLiteral("From:"), 46, 273);
    dbeFrom->setToolTip(QString::fromLatin1(mail::kEnterFromMessage));
    // Beside the sender, so that every field of the first version keeps its place.
    auto* replyToCaption = new QLabel(QStringLiteral("Reply-To:"), TabSheet1);
    replyToCaption->move(496, 49);
    replyToCaption->adjustSize();
    dbeReplyTo = new QLineEdit(TabSheet1);
    dbeReplyTo->setObjectName(QStringLiteral("dbeReplyTo"));
    dbeReplyTo->setGeometry(547, 46, 112, 21);
    dbeReplyTo->setToolTip(
        QStringLiteral("Where the clients' replies go (one address); empty: to the sender"));
    dbeSubject = fieldWithLabel(TabSheet1, "dbeSubject", QStringLiteral("Subject:"), 70, 442);
    dbeSubject->setToolTip(QStringLiteral("Enter the email subject"));
    dbeAttach = fieldWithLabel(TabSheet1, "dbeAttach", QStringLiteral("Attachments:"), 94, 386);
    dbeAttach->setReadOnly(true);
    paintBackground(dbeAttach, QPalette::Base, kFieldYellow);

    Button3 = new QPushButton(QStringLiteral("..."), TabSheet1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(610, 94, 49, 22);
    Button3->setAutoDefault(false);
    connect(Button3, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { Button3Click(); }); });

    cxGroupBox1 = new QGroupBox(QStringLiteral("Sending Status"), TabSheet1);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setGeometry(161, 122, 497, 329);
    cxGroupBox1->setFlat(true);
    cxGroupBox1->setAutoFillBackground(true);
    paintBackground(cxGroupBox1, QPalette::Window, Qt::white);
    dbeStatus = new QPlainTextEdit(cxGroupBox1);
    dbeStatus->setObjectName(QStringLiteral("dbeStatus"));
    dbeStatus->setReadOnly(true);
    dbeStatus->setFrameShape(QFrame::NoFrame);
    dbeStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    dbeStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dbeStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inside = new QVBoxLayout(cxGroupBox1);
    inside->setContentsMargins(2, 2, 2, 2);
    inside->addWidget(dbeStatus);
}

void TfrmEmailClients::buildRecipientsTab() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Recipients"));

    lst1 = new QTableView(TabSheet2);
    lst1->setObjectName(QStringLiteral("lst1"));
    lst1->setFont(QFont(QStringLiteral("Arial"), 8));
    // The find box and tick commands above the list; the list shows what the find shows.
    RecipientBar1 = new RecipientBar(&recipients, lst1, TabSheet2);
    RecipientBar1->setGeometry(85, 16, 610, RecipientBar1->sizeHint().height());
    const int listTop = RecipientBar1->geometry().bottom() + 5;
    lst1->setGeometry(85, listTop, 610, 16 + 449 - listTop);
    lst1->setShowGrid(true);
    lst1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst1->setWordWrap(false);
    lst1->verticalHeader()->hide();
    // Every row has the same height, so that a long list lays out without measuring rows.
    lst1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lst1->verticalHeader()->setDefaultSectionSize(lst1->fontMetrics().height() + 4);
    lst1->horizontalHeader()->setSectionsClickable(false);
    lst1->horizontalHeader()->setHighlightSections(false);
    lst1->setColumnWidth(mail::RecipientListModel::EmailColumn, 300);
    lst1->setColumnWidth(mail::RecipientListModel::NameColumn, 300);
    lst1->setColumnHidden(mail::RecipientListModel::KeyColumn, true);
    QPalette palette = lst1->palette();
    palette.setColor(QPalette::Base, Qt::white);
    // The selection stays as visible when the list loses the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    lst1->setPalette(palette);
}

void TfrmEmailClients::buildMessageTab() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Email Message"));
    Memo1 = new QPlainTextEdit(TabSheet3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    markdownFolder_ = QDir::homePath();
    memFormatted = new QTextEdit(TabSheet3);
    memFormatted->setObjectName(QStringLiteral("memFormatted"));
    memFormatted->setFrameShape(QFrame::NoFrame);
    memFormatted->setAcceptRichText(false);  // pasted text arrives as text, never as markup
    memFormatted->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tbFormat = new QToolBar(TabSheet3);
    tbFormat->setObjectName(QStringLiteral("tbFormat"));
    tbFormat->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* layout = new QVBoxLayout(TabSheet3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbFormat);
    layout->addWidget(Memo1);
    layout->addWidget(memFormatted);
    buildFormatCommands();
    showFormattedBody(false);
}

namespace {

QAction* formatCommand(QMenu* menu, const char* name, const QString& caption,
                       const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

}  // namespace

// The Format menu, its tool bar over the formatted body, and their shortcuts, which work in
// the formatted body only (Ctrl+B in the subject field changes nothing).
void TfrmEmailClients::buildFormatCommands() {
    Format1 = MainMenu1->addMenu(QStringLiteral("F&ormat"));
    Format1->setObjectName(QStringLiteral("Format1"));
    FormattedMessage1 = Format1->addAction(QStringLiteral("&Formatted Message"));
    FormattedMessage1->setObjectName(QStringLiteral("FormattedMessage1"));
    FormattedMessage1->setCheckable(true);
    Format1->addSeparator();
    Bold1 = formatCommand(Format1, "Bold1", QStringLiteral("&Bold"), QKeySequence::Bold);
    Italic1 = formatCommand(Format1, "Italic1", QStringLiteral("&Italic"), QKeySequence::Italic);
    for (QAction* emphasis : {Bold1, Italic1}) emphasis->setCheckable(true);
    Heading1 = formatCommand(Format1, "Heading1", QStringLiteral("Heading &1"),
                             QKeySequence(Qt::CTRL | Qt::Key_1));
    Heading2 = formatCommand(Format1, "Heading2", QStringLiteral("Heading &2"),
                             QKeySequence(Qt::CTRL | Qt::Key_2));
    NormalText1 = formatCommand(Format1, "NormalText1", QStringLiteral("&Normal Text"),
                                QKeySequence(Qt::CTRL | Qt::Key_0));
    BulletList1 = formatCommand(Format1, "BulletList1", QStringLiteral("B&ulleted List"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8));
    NumberedList1 = formatCommand(Format1, "NumberedList1", QStringLiteral("N&umbered List"),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7));
    InsertLink1 = formatCommand(Format1, "InsertLink1", QStringLiteral("Insert &Link..."),
                                QKeySequence(Qt::CTRL | Qt::Key_L));
    InsertPicture1 = formatCommand(Format1, "InsertPicture1", QStringLiteral("Insert &Picture..."),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));

    // The bar shows short captions, so that every command fits the window's width.
    const std::pair<QAction*, const char*> barCaptions[] = {{FormattedMessage1, "Formatted"},
                                                            {Heading1, "H1"},
                                                            {Heading2, "H2"},
                                                            {NormalText1, "Normal"},
                                                            {BulletList1, "Bullets"},
                                                            {NumberedList1, "Numbers"},
                                                            {InsertLink1, "Link"},
                                                            {InsertPicture1, "Picture"}};
    for (const auto& [action, caption] : barCaptions)
        action->setIconText(QString::fromLatin1(caption));
    tbFormat->addAction(FormattedMessage1);
    tbFormat->addSeparator();
    for (QAction* command : {Bold1, Italic1, Heading1, Heading2, NormalText1, BulletList1,
                             NumberedList1, InsertLink1, InsertPicture1}) {
        command->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        memFormatted->addAction(command);
        tbFormat->addAction(command);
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
    const QString address = PromptForText(QStringLiteral("Link Address")).trimmed();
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
        this, QStringLiteral("Insert Picture"),
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif);;All files (*)"));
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
                                       QStringLiteral("Make the message plain text? Its "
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
    const int top = 16 + 449 + 4;
    btnTickNotMailed =
        new QPushButton(QStringLiteral("Tick only the clients not yet mailed"), TabSheet2);
    btnTickNotMailed->setObjectName(QStringLiteral("btnTickNotMailed"));
    btnTickNotMailed->setAutoDefault(false);
    btnTickNotMailed->setEnabled(false);  // until a run ends early
    btnTickNotMailed->setGeometry(85, top, 230, 22);
    chkAlsoFailed = new QCheckBox(QStringLiteral("Also the failed and unknown ones"), TabSheet2);
    chkAlsoFailed->setObjectName(QStringLiteral("chkAlsoFailed"));
    chkAlsoFailed->setEnabled(false);
    chkAlsoFailed->setGeometry(325, top, 230, 22);
    btnPreview = new QPushButton(QStringLiteral("Preview Message"), TabSheet2);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setAutoDefault(false);
    btnPreview->setGeometry(585, top, 110, 22);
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
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlRun"));
    panel->setFixedHeight(kRunPanelHeight);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("Messages a minute (0: no limit):"), panel));
    spnPace = new QSpinBox(panel);
    spnPace->setObjectName(QStringLiteral("spnPace"));
    spnPace->setRange(0, 100000);
    spnPace->setValue(rememberedPace());
    connect(spnPace, &QSpinBox::valueChanged, this, [](int value) { rememberPace(value); });
    row->addWidget(spnPace);
    pbRun = new QProgressBar(panel);
    pbRun->setObjectName(QStringLiteral("pbRun"));
    pbRun->setRange(0, 1);
    pbRun->setValue(0);
    pbRun->setFormat(QString());
    row->addWidget(pbRun, 1);
    lblRunCounts = new QLabel(panel);
    lblRunCounts->setObjectName(QStringLiteral("lblRunCounts"));
    row->addWidget(lblRunCounts, 2);
    btnStop = new QPushButton(QStringLiteral("Stop"), panel);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setAutoDefault(false);
    btnStop->setEnabled(false);
    connect(btnStop, &QPushButton::clicked, this, [this] { StopClick(); });
    row->addWidget(btnStop);
}

void TfrmEmailClients::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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
    return QStringLiteral("Continue the unsent mailing of %1?")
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
    dbeAttach->setText(AttachmentList.join(QStringLiteral(", ")));
    spnPace->setValue(kept.pacePerMinute);
    restoringDraft_ = false;
}

void TfrmEmailClients::takeDraft() {
    if (!draft) return;
    dbeSubject->setText(draft->subject);
    Memo1->setPlainText(draft->body);
    AttachmentList = draft->attachments;
    dbeAttach->setText(AttachmentList.join(QStringLiteral(", ")));
    const QSet<qint32> ids(draft->clientIds.begin(), draft->clientIds.end());
    for (int row = 0; row < recipients.RowCount(); ++row)
        recipients.setTicked(row, ids.contains(recipients.KeyOf(row)));
    if (!draft->changedAttachments.isEmpty())
        ui::showWarning(
            QStringLiteral("These attachments changed or are gone since the mailing was sent and "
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
        Information(QString::fromLatin1(mail::kNothingLeftMessage));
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
        problem + QStringLiteral(
                      ".\rStart a new, empty send log? The damaged one is kept aside, and the "
                      "earlier deliveries can then no longer be checked: clients who already "
                      "received a mailing may get it again.");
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
    AddStatusLine(QStringLiteral("Stopping after the message in flight"));
}

// While a run goes on, only Stop and the boxes the run itself shows take input.
bool TfrmEmailClients::inputAllowedDuringRun(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget) return true;  // the event reaches its widget next, and is judged there
    if (widget == btnStop) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this && widget->window() == modal;
}

bool TfrmEmailClients::eventFilter(QObject* watched, QEvent* event) {
    if (!running_) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && widget &&
            widget->window() == this) {
            StopClick();
            return true;
        }
        return !inputAllowedDuringRun(watched);
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu: return !inputAllowedDuringRun(watched);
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

void TfrmEmailClients::Button3Click() {
    // A name typed with a placeholder ("/srv/invoices/[ID].pdf") gives each client its own
    // file, checked before the first message.
    const QString path = ui::FileDialogs::openFileOrName(this, QStringLiteral("Open"), QString());
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile() && !mail::IsClientAttachment(path)) {
        ui::showWarning(QStringLiteral("There is no file %1. A name that holds a placeholder, "
                                       "such as [ID].pdf, names each client's own file.")
                            .arg(path));
        return;
    }
    AttachmentList.append(path);
    dbeAttach->setText(AttachmentList.join(QStringLiteral(", ")));
    draftChanged();
}

// The message the client nearest the cursor would get, to the operator: the sender's own
// address unless another is typed. Not a mailing: nothing is logged, nothing is asked.
void TfrmEmailClients::SendTest1Click() {
    if (running_) return;
    const int row = tickedRowNearCursor();
    if (row < 0) {
        ui::showInformation(QStringLiteral("Tick the client whose message the test shows"));
        return;
    }
    if (!CheckInternetConnection()) {
        ui::showInformation(QString::fromLatin1(mail::kNoInternetMessage));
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
    test.to = PromptForText(QStringLiteral("Enter address to send test email to"),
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
        ui::showInformation(QString::fromLatin1(mail::kTestSentMessage));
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
        this, QStringLiteral("Open Mailing"),
        QStringLiteral("Mailings and messages (*.mailing *.eml);;All files (*)"));
    if (path.isEmpty()) return;
    const auto partsFolder = [this, &path]() -> std::optional<QString> {
        const QString beside = mail::PartsFolderBeside(path);
        switch (ui::MessageBoxes::show(
            ui::BoxKind::Confirmation,
            QStringLiteral("Save the message's pictures and attachments in \"%1\"? No chooses "
                           "another folder.")
                .arg(beside),
            this)) {
        case ui::Answer::Yes: return beside;
        case ui::Answer::No: {
            const QString chosen = ui::FileDialogs::existingFolder(
                this, QStringLiteral("Folder for the pictures and attachments"),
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
    QString path = ui::FileDialogs::saveFile(this, QStringLiteral("Save Mailing"),
                                             QStringLiteral("Mailings (*.mailing)"));
    if (path.isEmpty()) return;
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) path += QStringLiteral(".mailing");
    try {
        mail::SaveMailingFile(path, currentMailing());
    } catch (const std::exception& e) {
        ui::showWarning(QString::fromUtf8(e.what()));
    }
}

void TfrmEmailClients::SMTPStatus(const QString& text) {
    AddStatusLine(QStringLiteral("Status: ") + text);
}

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
    if (ui::confirm(QString::fromLatin1(mail::kSomeFailedQuestion)))
        ::ShowFailedEmails(addresses, reasons);
}

void TfrmEmailClients::ShowDetails() { PageControl1->setCurrentWidget(TabSheet1); }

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
    pbRun->setFormat(QStringLiteral("%1 of %2").arg(progress_.done).arg(progress_.total));
    const QString left = progress_.estimatedLeftMs < 0 ? QStringLiteral("-")
                                                       : durationText(progress_.estimatedLeftMs);
    lblRunCounts->setText(QStringLiteral("Sent: %1   Failed: %2   Elapsed: %3   Left: %4")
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

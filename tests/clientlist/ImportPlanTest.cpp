// What becomes of each row of a list brought in: the columns guessed from the header of the
// exports that address books and spreadsheets write, the name taken from whichever column
// holds it, the checks with reasons that name the fault, and addresses already present.
#include "common/ClientImport.h"

#include "common/ClientChecks.h"
#include "common/uGeneralCalcs.h"

#include "AddressBookExports.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The columns expected, by caption (nullptr: none).
struct MappingCase {
    const char* source;
    QStringList header;
    const char *fullName, *firstName, *middleName, *lastName, *organisation, *email;
};

TEST(GuessImportMapping, ReadsTheHeadersOfCommonExportsAndLanguages) {
    const auto split = [](const char* text, char delimiter = ';') {
        return QString::fromUtf8(text).split(QLatin1Char(delimiter));
    };
    const MappingCase cases[] = {
        {"plain", {"Name", "Email"}, "Name", nullptr, nullptr, nullptr, nullptr, "Email"},
        {"any case",
         {"E-MAIL ADDRESS", "full name"},
         "full name",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         "E-MAIL ADDRESS"},
        {"the first that fits",
         {"Email", "Email Address", "Name", "Full Name"},
         "Name",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         "Email"},
        {"nothing known", {"Phone", "Fax"}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"empty", {}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Google Contacts", exports::googleContacts().header, nullptr, "First Name", "Middle Name",
         "Last Name", "Organization Name", "E-mail 1 - Value"},
        {"Google Contacts, older", exports::googleContactsOlder().header, "Name", "Given Name",
         "Additional Name", "Family Name", "Organization 1 - Name", "E-mail 1 - Value"},
        {"Outlook", exports::outlook().header, nullptr, "First Name", "Middle Name", "Last Name",
         "Company", "E-mail Address"},
        {"Outlook.com", exports::outlookCom().header, nullptr, "First Name", "Middle Name",
         "Last Name", "Company", "E-mail Address"},
        {"Thunderbird", exports::thunderbird().header, "Display Name", "First Name", nullptr,
         "Last Name", "Organization", "Primary Email"},
        {"Thunderbird in German", exports::thunderbirdGerman().header, "Anzeigename", "Vorname",
         nullptr, "Nachname", "Firma", "Primäre E-Mail-Adresse"},
        {"Apple Contacts", exports::appleContacts().header, nullptr, "First name", "Middle name",
         "Last name", "Company", "Email (work)"},
        {"LibreOffice address book", exports::libreOffice().header, "DISPLAYNAME", "FIRSTNAME",
         nullptr, "LASTNAME", "COMPANY", "PRIMARYEMAIL"},
        {"German", split("Vorname;Nachname;E-Mail-Adresse"), nullptr, "Vorname", nullptr,
         "Nachname", nullptr, "E-Mail-Adresse"},
        {"German, one name", split("Name;E-Mail-Adresse"), "Name", nullptr, nullptr, nullptr,
         nullptr, "E-Mail-Adresse"},
        {"German, Name beside Vorname", split("Vorname;Name;Firma;E-Mail"), nullptr, "Vorname",
         nullptr, "Name", "Firma", "E-Mail"},
        {"French", split("Prénom;Nom;Courriel"), nullptr, "Prénom", nullptr, "Nom", nullptr,
         "Courriel"},
        {"French, one name", split("Nom;Adresse e-mail;Société"), "Nom", nullptr, nullptr, nullptr,
         "Société", "Adresse e-mail"},
        {"Spanish", split("Nombre;Apellidos;Correo electrónico"), nullptr, "Nombre", nullptr,
         "Apellidos", nullptr, "Correo electrónico"},
        {"Italian", split("Nome;Cognome;Indirizzo email;Azienda"), nullptr, "Nome", nullptr,
         "Cognome", "Azienda", "Indirizzo email"},
        {"Dutch", split("Voornaam;Tussenvoegsel;Achternaam;E-mailadres"), nullptr, "Voornaam",
         "Tussenvoegsel", "Achternaam", nullptr, "E-mailadres"},
        {"Portuguese", split("Nome;Sobrenome;E-mail;Empresa"), nullptr, "Nome", nullptr,
         "Sobrenome", "Empresa", "E-mail"},
    };
    for (const MappingCase& c : cases) {
        const ImportMapping m = guessImportMapping(c.header);
        SCOPED_TRACE(c.source);
        const auto column = [&](const char* caption) {
            return caption ? int(c.header.indexOf(QString::fromUtf8(caption))) : -1;
        };
        EXPECT_EQ(m.fullName, column(c.fullName));
        EXPECT_EQ(m.firstName, column(c.firstName));
        EXPECT_EQ(m.middleName, column(c.middleName));
        EXPECT_EQ(m.lastName, column(c.lastName));
        EXPECT_EQ(m.organisation, column(c.organisation));
        EXPECT_EQ(m.email, column(c.email));
    }
}

// A list written to a file and planned as the import window plans it.
class PlanImport : public ::testing::Test {
protected:
    ImportPlan plan(const QByteArray& bytes, const QStringList& present = {},
                    bool takeDamaged = false) {
        const QString path = dir_.filePath(QStringLiteral("list%1.csv").arg(++lists_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        file.close();
        const ClientList list = inspectClientList(path);
        ImportSettings settings;
        settings.encoding = list.encoding;
        settings.delimiter = list.delimiter;
        settings.mapping = guessImportMapping(list.header);
        settings.takeDamaged = takeDamaged;
        AddressIndex existing;
        for (const QString& address : present) existing.findOrAdd(address, 0);
        return planImport(list, settings, existing);
    }

    QTemporaryDir dir_;
    int lists_ = 0;
};

struct RowCase {
    QByteArray row;
    ImportOutcome outcome;
    QString fullName;
    QString email;
    QString reason;
};

void expectRows(const ImportPlan& plan, const std::vector<RowCase>& expected) {
    ASSERT_EQ(plan.firstRows.size(), std::min(expected.size(), ImportPlan::kFirstRows));
    int counts[3] = {};
    for (std::size_t i = 0; i < plan.firstRows.size(); ++i) {
        const ImportRow& row = plan.firstRows[i];
        SCOPED_TRACE(expected[i].row.toStdString());
        EXPECT_EQ(row.line, i + 2);
        EXPECT_EQ(importOutcomeText(row.outcome), importOutcomeText(expected[i].outcome));
        EXPECT_EQ(row.fullName, expected[i].fullName);
        EXPECT_EQ(row.email, expected[i].email);
        EXPECT_EQ(row.reason, expected[i].reason);
        ++counts[static_cast<int>(expected[i].outcome)];
    }
    EXPECT_EQ(plan.newCount, counts[0]);
    EXPECT_EQ(plan.presentCount, counts[1]);
    EXPECT_EQ(plan.refusedCount, counts[2]);
}

QByteArray listOf(const QByteArray& header, const std::vector<RowCase>& rows) {
    QByteArray list = header + "\n";
    for (const RowCase& row : rows) list += row.row + "\n";
    return list;
}

TEST_F(PlanImport, ReasonsNameWhatIsWrongWithTheRow) {
    const std::vector<RowCase> rows = {
        {"Ann Berg,ann@example.com", ImportOutcome::New, "Ann Berg", "ann@example.com", ""},
        {",bo@example.com", ImportOutcome::Refused, "", "bo@example.com",
         "no name: the name columns of this row are empty"},
        {"Bo,", ImportOutcome::Refused, "Bo", "", "no email address"},
        {"Bo, bo@example.com", ImportOutcome::Refused, "Bo", " bo@example.com",
         "the email address is not valid: it holds a blank"},
        {"Bo,bo+news@example.com", ImportOutcome::Refused, "Bo", "bo+news@example.com",
         "the email address is not valid: it holds \u201C+\u201D"},
        {"Bo,bo.example.com", ImportOutcome::Refused, "Bo", "bo.example.com",
         "the email address is not valid: it has no @"},
        {"Bo,bo@example", ImportOutcome::Refused, "Bo", "bo@example",
         "the email address is not valid: the part after the @ has no full stop after its "
         "first character"},
        {"   ,blank@example.com", ImportOutcome::New, "   ", "blank@example.com", ""},
        {QByteArray(256, 'x') + ",long@example.com", ImportOutcome::Refused, QString(256, u'x'),
         "long@example.com",
         "the full name has 256 characters, more than the 255 the client list holds"},
        {QByteArray(255, 'y') + ",max@example.com", ImportOutcome::New, QString(255, u'y'),
         "max@example.com", ""},
        {"\"Two\nlines\",two@example.com", ImportOutcome::Refused, "Two\nlines", "two@example.com",
         "the full name holds a line break"},
        {"Short row", ImportOutcome::Refused, "Short row", "", "no email address"},
        {QByteArray("N\0L,nul@example.com", 19), ImportOutcome::Refused,
         QString::fromUtf8("N\0L", 3), "nul@example.com",
         "the full name holds the control character U+0000"},
        {"Berg, Ann,extra@example.com", ImportOutcome::Refused, "Berg", " Ann",
         "the row has 3 fields and the header 2: a delimiter in an unquoted field?"},
        // What export guarded comes back as it was.
        {"'=1+1,'-x@example.com", ImportOutcome::New, "=1+1", "-x@example.com", ""},
    };
    ImportPlan result = plan(listOf("Name,Email", rows));
    // Lines: the quoted line break moves every row after it down by one.
    for (std::size_t i = 11; i < result.firstRows.size(); ++i) --result.firstRows[i].line;
    expectRows(result, rows);
}

TEST_F(PlanImport, TakesTheNameFromWhicheverColumnHoldsItAndTheFirstOfSeveralAddresses) {
    const std::vector<RowCase> rows = {
        {"Ann Berg,Ann,Maria,Berg,Firm,ann@example.com", ImportOutcome::New, "Ann Berg",
         "ann@example.com", ""},
        {",Ann,Maria,Berg,Firm,ann2@example.com", ImportOutcome::New, "Ann Maria Berg",
         "ann2@example.com", ""},
        {",,,Lund,,lund@example.com", ImportOutcome::New, "Lund", "lund@example.com", ""},
        {",,,,Berg & Lund Ltd,office@example.com", ImportOutcome::New, "Berg & Lund Ltd",
         "office@example.com", ""},
        {",,,,,nobody@example.com", ImportOutcome::Refused, "", "nobody@example.com",
         "no name: the name columns of this row are empty"},
        {"Two,,,,,two@example.com ::: second@example.com", ImportOutcome::New, "Two",
         "two@example.com", "the first of 2 addresses taken"},
        {"Three,,,,,\"a@example.com; b@example.com, c@example.com\"", ImportOutcome::New, "Three",
         "a@example.com", "the first of 3 addresses taken"},
    };
    const ImportPlan result =
        plan(listOf("Display Name,First Name,Middle Name,Last Name,Organization,Email", rows));
    expectRows(result, rows);
    ASSERT_EQ(result.noted.size(), 2u);
    EXPECT_EQ(result.noted[0].line, 7u);
}

TEST_F(PlanImport, AddressesAlreadyPresentAreSkippedWhateverTheirCase) {
    const std::vector<RowCase> rows = {
        {"Ann,Ann@Example.com", ImportOutcome::AlreadyPresent, "Ann", "Ann@Example.com",
         "the address is already in the client list"},
        {"Bo,bo@example.com", ImportOutcome::New, "Bo", "bo@example.com", ""},
        {"Bo again,BO@EXAMPLE.COM", ImportOutcome::AlreadyPresent, "Bo again", "BO@EXAMPLE.COM",
         "the same address as line 3"},
        {",cy@example.com", ImportOutcome::Refused, "", "cy@example.com",
         "no name: the name columns of this row are empty"},
        {"Cy,cy@example.com", ImportOutcome::New, "Cy", "cy@example.com",
         ""},  // a refused row takes no address
    };
    expectRows(plan(listOf("Name,Email", rows), {"ann@example.com"}), rows);
}

TEST_F(PlanImport, EveryRowOfAHostileListIsCountedOnceWithItsLine) {
    QByteArray list = "Name;Email\n";
    for (int i = 0; i < 1000; ++i) {
        if (i == 4) list += "\"";  // a stray quote at the start of the sixth line
        list += "Client " + QByteArray::number(i) + ";c" + QByteArray::number(i) + "@example.com\n";
    }
    list += ";;\n\nLast;\"last@example.com";  // an empty row, an empty line, an unclosed quote
    const ImportPlan result = plan(list);
    EXPECT_EQ(result.newCount, 999);
    EXPECT_EQ(result.refusedCount, 2);
    EXPECT_EQ(result.emptyCount, 1);
    EXPECT_EQ(result.rowCount(), 1002);
    ASSERT_EQ(result.notTaken.size(), 2u);
    EXPECT_EQ(result.notTaken[0].line, 6u);
    // The stray quote seems closed by the quote on the last line, followed by more text.
    EXPECT_EQ(result.notTaken[0].reason,
              "the row cannot be read: a quoted field is followed by more text before the next "
              "delimiter");
    EXPECT_EQ(result.notTaken[1].line, 1004u);
    EXPECT_EQ(result.notTaken[1].reason,
              "the row cannot be read: a quote opens a field that no quote closes");
}

TEST_F(PlanImport, RowsWithBytesNotInTheEncodingAreListedToTakeOrLeave) {
    const QByteArray list =
        "Name,Email\n"
        "Caf\xC3\xA9 Ann,ann@example.com\n"
        "Zo\xC3\xAB,zoe@example.com\n"
        "Bad\xE9 Byte,bad@example.com\n"
        "M\xC3\xBCller,mueller@example.com\n";
    const ImportPlan left = plan(list);
    EXPECT_EQ(left.newCount, 3);
    EXPECT_EQ(left.damagedCount, 1);
    ASSERT_EQ(left.notTaken.size(), 1u);
    EXPECT_EQ(left.notTaken[0].fullName, QString::fromUtf8("Bad\uFFFD Byte"));
    EXPECT_EQ(left.notTaken[0].reason,
              QString::fromUtf8(
                  "holds bytes that are not text in the chosen encoding (shown as \uFFFD)"));
    EXPECT_EQ(left.firstRows[0].fullName, QString::fromUtf8("Café Ann"));  // read as UTF-8

    const ImportPlan taken = plan(list, {}, true);
    EXPECT_EQ(taken.newCount, 4);
    EXPECT_TRUE(taken.notTaken.empty());
    ASSERT_EQ(taken.noted.size(), 1u);
    EXPECT_EQ(taken.noted[0].line, 4u);
}

TEST_F(PlanImport, ReportListsTheRowsNotTakenAsCsv) {
    const std::string report =
        importReportCsv(plan("Name,Email\nAnn,ann@example.com\n=cmd,x\nAnn,ANN@example.com\n"));
    EXPECT_EQ(report,
              "\xEF\xBB\xBFLine,Full Name,Email,Outcome,Reason\r\n"
              "3,'=cmd,x,refused,the email address is not valid: it has no @\r\n"
              "4,Ann,ANN@example.com,already present,the same address as line 2\r\n");
}

// The import names the first of the address rules that an address fails, so it must
// refuse exactly the addresses that the client window's check refuses.
TEST(AddressFault, IsNamedExactlyForTheAddressesTheClientCheckRefuses) {
    const std::pair<const char*, const char*> cases[] = {
        {"ann@example.com", ""},
        {"", "it has no @"},
        {"ann.example.com", "it has no @"},
        {"@example.com", "nothing stands before the @"},
        {"a..b@example.com", "it has two full stops in a row"},
        {"ann@x.yz", ""},
        {"ann@x.y", "the part after the @ is too short"},
        {"ann@.xyz", "the part after the @ has no full stop after its first character"},
        {"ann@xyzw", "the part after the @ has no full stop after its first character"},
        {"ann@xyz.w", "fewer than two characters follow the first full stop after the @"},
        {".ann.@ex.am.", ""},
        {"ann@ex@am.ple", "it holds a second @"},
        {"ann lee@example.com", "it holds a blank"},
        {"ann+x@example.com", "it holds \u201C+\u201D"},
        {"o'neil@example.com", "it holds \u201C'\u201D"},
        {"ann@exämple.com", "it holds \u201C\u00E4\u201D"},
        {"ann\x01@example.com", "it holds the control character U+0001"},
        {"-_9Z@A-_.9z", ""},
    };
    for (const auto& [address, fault] : cases) {
        const QString text = QString::fromUtf8(address);
        EXPECT_EQ(addressFault(text), QString::fromUtf8(fault)) << address;
        EXPECT_EQ(addressFault(text).isEmpty(), IsValidEmail(text)) << address;
    }
}

TEST(AddressIndex, FindsEveryAddressInAnyCaseAcrossGrowth) {
    AddressIndex index;
    for (int i = 0; i < 5000; ++i)
        EXPECT_FALSE(index.findOrAdd(QStringLiteral("Client%1@Example.com").arg(i), i + 2));
    EXPECT_EQ(index.size(), 5000u);
    for (int i = 0; i < 5000; i += 7) {
        EXPECT_EQ(index.find(QStringLiteral("CLIENT%1@example.COM").arg(i)), std::uint64_t(i + 2));
        EXPECT_EQ(index.findOrAdd(QStringLiteral("client%1@example.com").arg(i), 1),
                  std::uint64_t(i + 2));
    }
    EXPECT_FALSE(index.find(QStringLiteral("client5000@example.com")));
    index.findOrAdd(QString::fromUtf8("ÅSA@example.se"), 9);
    EXPECT_EQ(index.find(QString::fromUtf8("åsa@EXAMPLE.se")), std::uint64_t(9));
}

}  // namespace

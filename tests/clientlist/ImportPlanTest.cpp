// What becomes of each row of a list brought in: the columns guessed from the header, the
// client checks, and addresses already present in the table or earlier in the list.
#include "common/ClientImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MappingCase {
    QStringList header;
    int fullName, firstName, lastName, email;
};

TEST(GuessImportMapping, ReadsCommonCaptionsInAnyCase) {
    const MappingCase cases[] = {
        {{"Name", "Email"}, 0, -1, -1, 1},
        {{"E-MAIL ADDRESS", "full name"}, 1, -1, -1, 0},
        {{"ID", "FullName", "Email"}, 1, -1, -1, 2},
        {{"First name", "Last Name", "Phone", "e_mail"}, -1, 0, 1, 3},
        {{" Given Name ", "Surname", "Mail"}, -1, 0, 1, 2},
        {{"Email", "Email Address", "Name", "Full Name"}, 2, -1, -1, 0},  // the first that fits
        {{"Phone", "Company"}, -1, -1, -1, -1},
        {{}, -1, -1, -1, -1},
    };
    for (const MappingCase& c : cases) {
        const ImportMapping m = guessImportMapping(c.header);
        SCOPED_TRACE(c.header.join('|').toStdString());
        EXPECT_EQ(m.fullName, c.fullName);
        EXPECT_EQ(m.firstName, c.firstName);
        EXPECT_EQ(m.lastName, c.lastName);
        EXPECT_EQ(m.email, c.email);
    }
}

struct RowCase {
    QStringList record;
    ImportOutcome outcome;
    QString fullName;
    QString reason;
};

void expectPlan(const std::vector<QStringList>& records, const ImportMapping& mapping,
                const QSet<QString>& existing, const std::vector<RowCase>& expected) {
    const ImportPlan plan = planImport(records, mapping, existing, 255);
    ASSERT_EQ(plan.rows.size(), expected.size());
    int counts[3] = {};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(plan.rows[i].row));
        EXPECT_EQ(importOutcomeText(plan.rows[i].outcome), importOutcomeText(expected[i].outcome));
        EXPECT_EQ(plan.rows[i].fullName, expected[i].fullName);
        EXPECT_EQ(plan.rows[i].reason, expected[i].reason);
        ++counts[static_cast<int>(expected[i].outcome)];
    }
    EXPECT_EQ(plan.newCount, counts[0]);
    EXPECT_EQ(plan.presentCount, counts[1]);
    EXPECT_EQ(plan.refusedCount, counts[2]);
}

TEST(PlanImport, JudgesEachRowWithTheClientChecks) {
    const QString longName(256, u'x');
    const std::vector<RowCase> rows = {
        {{"Ann Berg", "ann@example.com"}, ImportOutcome::New, "Ann Berg", ""},
        {{"", "bo@example.com"},
         ImportOutcome::Refused,
         "",
         "There must be a full name entered before saving"},
        {{"Bo", ""},
         ImportOutcome::Refused,
         "Bo",
         "There must be an email address entered before saving"},
        {{"Bo", " bo@example.com"},
         ImportOutcome::Refused,
         "Bo",
         "The email address is not valid, please try again"},
        {{"Bo", "bo+news@example.com"},
         ImportOutcome::Refused,
         "Bo",
         "The email address is not valid, please try again"},
        {{"   ", "blank@example.com"}, ImportOutcome::New, "   ", ""},
        {{longName, "long@example.com"},
         ImportOutcome::Refused,
         longName,
         "Full Name is longer than 255 characters"},
        {{QString(255, u'y'), "max@example.com"}, ImportOutcome::New, QString(255, u'y'), ""},
        {{"Two\nlines", "two@example.com"},
         ImportOutcome::Refused,
         "Two\nlines",
         "Full Name holds a line break"},
        {{"Short row"},
         ImportOutcome::Refused,
         "Short row",
         "There must be an email address entered before saving"},
    };
    std::vector<QStringList> records = {{"Name", "Email"}};
    for (const RowCase& row : rows) records.push_back(row.record);
    expectPlan(records, guessImportMapping(records.front()), {}, rows);
}

TEST(PlanImport, AddressesAlreadyPresentAreSkippedWhateverTheirCase) {
    const std::vector<RowCase> rows = {
        {{"Ann", "Ann@Example.com"},
         ImportOutcome::AlreadyPresent,
         "Ann",
         "the address is already in the client list"},
        {{"Bo", "bo@example.com"}, ImportOutcome::New, "Bo", ""},
        {{"Bo again", "BO@EXAMPLE.COM"},
         ImportOutcome::AlreadyPresent,
         "Bo again",
         "the same address as row 3"},
        {{"", "cy@example.com"},
         ImportOutcome::Refused,
         "",
         "There must be a full name entered before saving"},
        {{"Cy", "cy@example.com"}, ImportOutcome::New, "Cy", ""},  // a refused row takes no address
    };
    std::vector<QStringList> records = {{"Name", "Email"}};
    for (const RowCase& row : rows) records.push_back(row.record);
    expectPlan(records, guessImportMapping(records.front()), {QString("ann@example.com")}, rows);
}

TEST(PlanImport, JoinsFirstAndLastNameAndSkipsBlankRows) {
    const std::vector<QStringList> records = {
        {"First name", "Last name", "Email"}, {"Ann", "Berg", "ann@example.com"}, {"", "", ""},
        {"", "Lund", "lund@example.com"},     {"Cher", "", "cher@example.com"},
    };
    const ImportPlan plan = planImport(records, guessImportMapping(records.front()), {}, 255);
    ASSERT_EQ(plan.rows.size(), 3u);
    EXPECT_EQ(plan.rows[0].fullName, "Ann Berg");
    EXPECT_EQ(plan.rows[1].fullName, "Lund");
    EXPECT_EQ(plan.rows[1].row, 4);  // numbered as the spreadsheet shows it, blank row counted
    EXPECT_EQ(plan.rows[2].fullName, "Cher");
    EXPECT_EQ(plan.newCount, 3);
}

TEST(ImportReport, ListsTheRowsNotTakenAsCsv) {
    const std::vector<QStringList> records = {
        {"Name", "Email"}, {"Ann", "ann@example.com"}, {"=cmd", "x"}, {"Ann", "ANN@example.com"}};
    const std::string report =
        importReportCsv(planImport(records, guessImportMapping(records[0]), {}, 255));
    EXPECT_EQ(report,
              "\xEF\xBB\xBFRow,Full Name,Email,Outcome,Reason\r\n"
              "3,'=cmd,x,refused,\"The email address is not valid, please try again\"\r\n"
              "4,Ann,ANN@example.com,already present,the same address as row 2\r\n");
}

}  // namespace

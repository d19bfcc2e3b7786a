// The Save button and the close prompt over a real database file.
#include "BoxLog.h"
#include "ScratchDatabase.h"

#include "forms/RecordEditing.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/SilentAbort.h"

#include <gtest/gtest.h>
#include <stdexcept>

using testsupport::ScratchDatabase;
using testsupport::SetupRow;

namespace {

const QString kSaved = "Setup record saved";
const QString kQuestion = "Do you want to save your record changes?";

enum class Refusal {
    None,
    SilentAbort,       // a validation that has shown its own message
    OtherCaseAbort,    // the same words in other case are a real error
    ChangedElsewhere,  // another program changed the record after it was read
};

struct EditingTest : ::testing::Test {
    ScratchDatabase file;
    db::Connection connection;
    db::Query query;

    void SetUp() override {
        startScriptedBoxes();
        file.addSetupRow({"old.example", "25", "None", {}, {}, "me@old.example", 0});
        connection.setConnectionString(file.connectionText());
        connection.open();
        query.setConnection(&connection);
        query.addSqlLine("select * from tblSetup");
        query.open();
    }

    // Edits the record's server and arranges for the coming post to be refused as asked.
    void editServer(Refusal refusal) {
        query.setValue("SMTP", "new.example");
        switch (refusal) {
        case Refusal::None: break;
        case Refusal::SilentAbort:
            query.beforePost = [](db::Query&) { throw ui::SilentAbort(); };
            break;
        case Refusal::OtherCaseAbort:
            query.beforePost = [](db::Query&) { throw std::runtime_error("operation aborted"); };
            break;
        case Refusal::ChangedElsewhere: file.changeFirstSetupRow("SMTP", "other.example"); break;
        }
    }

    QString storedServer() const { return file.setupRowsFromMdbJson().value(0).SMTP.toString(); }
};

struct SaveCase {
    const char* name;
    Refusal refusal;
    bool warned;  // "An exception has occured: " + message
    bool success;
    db::QueryState stateAfter;
    QString storedServer;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveConvention : public EditingTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveConvention, ShowsWhatHappenedAndSettlesThePendingRecord) {
    const SaveCase& c = GetParam();
    editServer(c.refusal);

    SavePendingRecord(query, kSaved);

    const QList<Box> boxes = shownBoxes();
    if (c.success) {
        EXPECT_EQ(boxes, QList<Box>{information(kSaved)});
    } else if (c.warned) {
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].kind, ui::BoxKind::Warning);
        EXPECT_TRUE(boxes[0].text.startsWith("An exception has occured: "))
            << boxes[0].text.toStdString();
        EXPECT_GT(boxes[0].text.size(), QString("An exception has occured: ").size());
    } else {
        EXPECT_TRUE(boxes.isEmpty());
    }
    EXPECT_EQ(query.state(), c.stateAfter);
    EXPECT_EQ(storedServer(), c.storedServer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveConvention,
    ::testing::Values(SaveCase{"Saved", Refusal::None, false, true, db::QueryState::Browsing,
                               "new.example"},
                      SaveCase{"SilentAbortKeepsTheRecordPending", Refusal::SilentAbort, false,
                               false, db::QueryState::Editing, "old.example"},
                      SaveCase{"AbortWordsInOtherCaseAreAnError", Refusal::OtherCaseAbort, true,
                               false, db::QueryState::Browsing, "old.example"},
                      SaveCase{"DatabaseRefusalWarnsAndCancels", Refusal::ChangedElsewhere, true,
                               false, db::QueryState::Browsing, "other.example"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditingTest, SaveWithNothingPendingShowsNothing) {
    SavePendingRecord(query, kSaved);
    EXPECT_TRUE(shownBoxes().isEmpty());

    editServer(Refusal::None);
    SavePendingRecord(query, kSaved);
    SavePendingRecord(query, kSaved);
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSaved)});
}

TEST_F(EditingTest, SaveAfterARefusalAndACorrectionWritesTheRecord) {
    editServer(Refusal::SilentAbort);
    SavePendingRecord(query, kSaved);
    query.beforePost = nullptr;
    SavePendingRecord(query, kSaved);
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSaved)});
    EXPECT_EQ(storedServer(), "new.example");
}

TEST_F(EditingTest, DatabaseRefusalWarningCarriesTheDatabaseMessage) {
    editServer(Refusal::ChangedElsewhere);
    QString databaseMessage;
    try {
        query.post();
    } catch (const std::exception& e) {
        databaseMessage = QString::fromUtf8(e.what());
    }
    ASSERT_FALSE(databaseMessage.isEmpty());
    ASSERT_EQ(query.state(), db::QueryState::Editing);

    SavePendingRecord(query, kSaved);
    EXPECT_EQ(shownBoxes(), QList<Box>{warning("An exception has occured: " + databaseMessage)});
}

struct CloseCase {
    const char* name;
    ui::Answer answer;
    Refusal refusal;
    QString storedServer;
    bool closes;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ClosePrompt : public EditingTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosePrompt, AsksOnceThenClosesUnlessThatLosesWhatWasTyped) {
    const CloseCase& c = GetParam();
    editServer(c.refusal);
    ui::MessageBoxes::queueAnswer(c.answer);

    EXPECT_EQ(SavePendingRecordOnClose(query), c.closes);

    EXPECT_EQ(shownBoxes(), QList<Box>{question(kQuestion)});
    EXPECT_EQ(query.isOpen(), !c.closes);
    if (!c.closes) {
        EXPECT_EQ(query.state(), db::QueryState::Editing);
        EXPECT_EQ(query.asString("SMTP"), "new.example");
    }
    EXPECT_EQ(storedServer(), c.storedServer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosePrompt,
    ::testing::Values(CloseCase{"YesSaves", ui::Answer::Yes, Refusal::None, "new.example", true},
                      CloseCase{"NoDrops", ui::Answer::No, Refusal::None, "old.example", true},
                      CloseCase{"CancelKeepsTheRecordPending", ui::Answer::Cancel, Refusal::None,
                                "old.example", false},
                      CloseCase{"YesRefusedByValidationKeepsTheRecordPending", ui::Answer::Yes,
                                Refusal::SilentAbort, "old.example", false},
                      CloseCase{"YesRefusedByTheDatabaseDropsQuietly", ui::Answer::Yes,
                                Refusal::ChangedElsewhere, "other.example", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditingTest, ClosingWithNothingPendingAsksNothing) {
    SavePendingRecordOnClose(query);
    EXPECT_TRUE(shownBoxes().isEmpty());
    EXPECT_FALSE(query.isOpen());
}

TEST_F(EditingTest, ClosingANewRecordAsksAndYesAddsIt) {
    query.append();
    query.setValue("SMTP", "added.example");
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);

    SavePendingRecordOnClose(query);

    EXPECT_EQ(shownBoxes(), QList<Box>{question(kQuestion)});
    const QList<SetupRow> rows = file.setupRowsFromMdbJson();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].SMTP.toString(), "added.example");
}

}  // namespace

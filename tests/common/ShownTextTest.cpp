// Texts the import keeps in English (its report, the tool's output) and shows in the reader's
// language: each kept text against the German translation built with the program, numbers
// in the locale's digits, values filled in one pass, anything not made by the import as kept.
#include "common/ClientImport.h"
#include "common/ShownText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <string>
#include <vector>

namespace {

class ShownText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "common_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        german_ = new QTranslator(QCoreApplication::instance());
        ASSERT_TRUE(german_->load(QStringLiteral("tessaly_de"),
                                  QStringLiteral(TESSALY_BUILT_TRANSLATIONS)));
        QCoreApplication::installTranslator(german_);
    }
    static void TearDownTestSuite() {
        QCoreApplication::removeTranslator(german_);
        QLocale::setDefault(QLocale::system());
    }
    static inline QTranslator* german_ = nullptr;
};

TEST_F(ShownText, KeptImportWordsAreShownInGermanOthersAsKept) {
    const struct {
        const char* kept;
        const char* shown;
    } cases[] = {
        {"refused", "abgelehnt"},
        {"the same address as line 1001", "dieselbe Adresse wie Zeile 1.001"},
        // A reason within a reason, each part translated.
        {"the email address is not valid: it holds a blank",
         "die E-Mail-Adresse ist ungültig: sie enthält ein Leerzeichen"},
        {"the full name has 1300 characters, more than the 255 the client list holds",
         "der vollständige Name hat 1.300 Zeichen, mehr als die 255, die die Kundenliste fasst"},
        // A code is not a number: its digits stay.
        {"the email address holds the control character U+0007",
         "die E-Mail-Adresse enthält das Steuerzeichen U+0007"},
        // Words the import did not make (another version's, a person's) stay as they are.
        {"the row is odd", "the row is odd"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownImportText(QString::fromUtf8(c.kept)).toStdString(), c.shown) << c.kept;
}

TEST_F(ShownText, ValuesAreFilledInOnePassAndNumbersInTheLocalesDigits) {
    const struct {
        const char* pattern;
        QStringList values;
        QLocale locale;
        const char* filled;
    } cases[] = {
        {"Send \"%1\" to %L2 clients?",
         {"50%2 off", "1234"},
         QLocale(QLocale::German),
         "Send \"50%2 off\" to 1.234 clients?"},
        {"Send \"%1\" to %L2 clients?",
         {"Hi", "1234"},
         QLocale::c(),
         "Send \"Hi\" to 1234 clients?"},
        {"%2 before %1", {"a", "b"}, QLocale::c(), "b before a"},
        {"%L1 stays text", {"many"}, QLocale(QLocale::German), "many stays text"},
        {"%3 has no value, 100% stays", {"a"}, QLocale::c(), "%3 has no value, 100% stays"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fillIn(QString::fromUtf8(c.pattern), c.values, c.locale).toStdString(), c.filled)
            << c.pattern;
}

// A kept text whose values are matched in turn against patterns not met before: the values
// make new matchers while the outer one is still in use, and every value is still its own.
TEST_F(ShownText, ValuesMatchedAgainstManyNewPatternsKeepTheirPlaces) {
    static std::vector<std::string> texts;  // the matchers are kept by the patterns' address
    static std::vector<const char*> patterns;
    if (texts.empty()) {
        texts.reserve(301);
        texts.push_back("<%1|%2|%3>");
        for (int i = 0; i < 300; ++i) texts.push_back("fresh pattern " + std::to_string(i) + " %1");
        for (const std::string& t : texts) patterns.push_back(t.c_str());
    }
    const KnownTexts known{"nowhere", patterns};
    EXPECT_EQ(shownText(known, QStringLiteral("<a|b|c>")).toStdString(), "<a|b|c>");
}

}  // namespace

// The [Central] section: reading, writing without disturbing the rest of the file, and the
// connection string checked by libpq's own parser.
#include "central/CentralSettings.h"

#include "app/Settings.h"
#include "central/CentralTexts.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

using namespace kordan;
using namespace kordan::central;

// CRLF line ends and a comment line make the byte-for-byte checks fail if a writer rewrites line
// ends or drops comments.
const QByteArray OldIni = "[Port]\r\nIndex=2\r\nHandle=1\r\n\r\n; a comment\r\n[Storage]\r\n"
                          "UsePath=0\r\nPath=\r\n";

TEST(CentralSettingsTest, ReadsTheSectionAndTakesTheHostNameForAMissingSite) {
    test::TempDir dir;
    // A lower-case section and key with spaces around "=" must still be read, and the value comes
    // back trimmed; an empty Service counts as unset.
    const QString path =
        dir.write("kordan.ini", "[central]\nconnection = host=db.example dbname=guard\n"
                                "Service=\n");
    CentralSettings s = readCentralSettings(path);
    EXPECT_EQ(s.connection, "host=db.example dbname=guard");
    EXPECT_TRUE(s.configured());
    EXPECT_TRUE(s.site.isEmpty());
    // An empty site falls back to the machine's host name, and a site that is set wins.
    EXPECT_EQ(siteName(s), QSysInfo::machineHostName());
    s.site = "Склад 2";
    EXPECT_EQ(siteName(s), "Склад 2");

    EXPECT_FALSE(readCentralSettings(dir.file("missing.ini")).configured());
    EXPECT_FALSE(readCentralSettings(dir.write("other.ini", OldIni)).configured());
}

TEST(CentralSettingsTest, AFileThatNeverUsedTheSectionStaysByteForByte) {
    test::TempDir dir;
    const QString path = dir.write("kordan.ini", OldIni);
    // The modification time is kept to show that an empty write does not touch the file at all.
    const QDateTime before = QFileInfo(path).lastModified();
    // Nothing set: the file is not even rewritten.
    ASSERT_TRUE(writeCentralSettings(path, CentralSettings{}));
    EXPECT_EQ(dir.read("kordan.ini"), OldIni);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
    // Writing empty settings to a missing file must not create it.
    ASSERT_TRUE(writeCentralSettings(dir.file("none.ini"), CentralSettings{}));
    EXPECT_FALSE(QFileInfo::exists(dir.file("none.ini")));

    // The program's own settings writing leaves a section it does not know as it was.
    const QByteArray withCentral = OldIni + "[Central]\r\nConnection=service=x  \r\n";
    dir.write("b.ini", withCentral);
    SettingsValues v;
    v.portIndex = 2;
    ASSERT_TRUE(writeSettings(dir.file("b.ini"), v));
    EXPECT_TRUE(dir.read("b.ini").contains("[Central]\r\nConnection=service=x  \r\n"));
}

TEST(CentralSettingsTest, WritingAddsOnlyTheGivenKeysAndKeepsTheRest) {
    test::TempDir dir;
    const QString path = dir.write("kordan.ini", OldIni);
    CentralSettings s;
    s.service = "guard";
    ASSERT_TRUE(writeCentralSettings(path, s));
    // Only the non-empty Service key is appended, in the file's own CRLF style.
    EXPECT_EQ(dir.read("kordan.ini"), OldIni + "[Central]\r\nService=guard\r\n");
    s.site = "Пост 1";
    ASSERT_TRUE(writeCentralSettings(path, s));
    EXPECT_EQ(readCentralSettings(path), s);
}

struct ConnectionCase {
    const char* connection;
    bool accepted;
    const char* error; // the start of the message when refused
};

class ConnectionStringTest : public ::testing::TestWithParam<ConnectionCase> {};

// On success no "password" key may reach the parameters, and client_encoding is forced to UTF8
// even when LATIN1 was asked for.
TEST_P(ConnectionStringTest, IsParsedByLibpqAndRefusedWithAPassword) {
    CentralSettings s;
    s.connection = GetParam().connection;
    const ConnectCheck c = connectParams(s);
    EXPECT_EQ(c.ok, GetParam().accepted) << c.error.toStdString();
    if (!GetParam().accepted) {
        EXPECT_TRUE(c.error.startsWith(QString::fromUtf8(GetParam().error)))
            << c.error.toStdString();
    }
    for (const auto& [k, v] : c.params) {
        EXPECT_NE(k, "password");
        if (k == "client_encoding") {
            EXPECT_EQ(v, "UTF8");
        }
    }
}

// A password in key form, quoted form, URI form or as sslpassword is refused; an unclosed quote or
// an unknown key cannot be parsed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStringTest,
    ::testing::Values(
        ConnectionCase{"host=db dbname=guard user=site", true, ""},
        ConnectionCase{"host=db passfile=/etc/kordan/pgpass client_encoding=LATIN1", true, ""},
        ConnectionCase{"host=db password=secret", false, texts::PasswordInSettings},
        ConnectionCase{"host=db password = 'two words'", false, texts::PasswordInSettings},
        ConnectionCase{"postgresql://site:secret@db/guard", false, texts::PasswordInSettings},
        ConnectionCase{"host=db sslkey=/k sslpassword=keypass", false, texts::PasswordInSettings},
        ConnectionCase{"host='db dbname=guard", false, texts::ConnectionUnreadable},
        ConnectionCase{"host=db nosuchkey=1", false, texts::ConnectionUnreadable}));

// A connect_timeout set by the user replaces the program's default and appears only once, and the
// service setting is passed through.
TEST(CentralSettingsTest, TheProgramsDefaultsYieldToTheUsersOwn) {
    CentralSettings s;
    s.connection = "host=db connect_timeout=3";
    s.service = "guard";
    const ConnectCheck c = connectParams(s);
    ASSERT_TRUE(c.ok);
    int timeouts = 0;
    bool service = false;
    for (const auto& [k, v] : c.params) {
        if (k == "connect_timeout") {
            ++timeouts;
            EXPECT_EQ(v, "3");
        }
        service = service || (k == "service" && v == "guard");
    }
    EXPECT_EQ(timeouts, 1);
    EXPECT_TRUE(service);
    // Empty settings yield no usable parameters.
    EXPECT_FALSE(connectParams(CentralSettings{}).ok);
}

} // namespace

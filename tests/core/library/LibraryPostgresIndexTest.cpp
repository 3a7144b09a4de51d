// SPDX-License-Identifier: GPL-3.0-or-later
// The PostgreSQL index on a server of the test's own: its schema's version, two
// workstations registering the same files at the same moment, and a server gone mid-import.
#include "LibraryTestSupport.h"
#include "PostgresTestServer.h"

#include "core/library/RVXLibraryCheck.h"
#include "core/library/RVXLibraryImport.h"
#include "core/library/RVXPostgresLibraryIndex.h"
#include "support/TempTree.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

std::unique_ptr<RVXPostgresLibraryIndex> openIndex(const QString& address) {
    auto opened = RVXPostgresLibraryIndex::open(address);
    if (auto* error = std::get_if<QString>(&opened)) {
        ADD_FAILURE() << qPrintable(*error);
        return nullptr;
    }
    return std::move(std::get<0>(opened));
}

RVXLibraryRecording recordingNamed(const QString& name) {
    RVXLibraryRecording r;
    r.path = "2026/2026-03-14/" + name;
    r.name = name;
    r.sha256 = "00";
    return r;
}

} // namespace

TEST(LibraryPostgresIndex, TheSchemaIsVersionedAndANewerOneIsRefused) {
    PostgresTestServer& server = PostgresTestServer::instance();
    ASSERT_EQ(server.error(), QString());
    const QString address = server.newDatabase();
    {
        auto index = openIndex(address);
        ASSERT_TRUE(index);
        EXPECT_EQ(index->schemaVersion(), RVXPostgresLibraryIndex::kSchemaVersion);
        RVXLibraryRecording r = recordingNamed("alwa_20260314_081500_F.MP4");
        ASSERT_EQ(index->addRecording(r), std::nullopt);
        RVXLibraryRecording twice = r;
        EXPECT_TRUE(index->addRecording(twice));
    }
    // Opened again: nothing migrated twice.
    EXPECT_TRUE(openIndex(address));
    EXPECT_EQ(server.sql(address, "SELECT count(*) FROM schema_version").toInt(), 1);
    EXPECT_EQ(server.sql(address, "SELECT count(*) FROM recordings").toInt(), 1);

    server.sql(address, "UPDATE schema_version SET version = 7");
    auto newer = RVXPostgresLibraryIndex::open(address);
    ASSERT_TRUE(std::holds_alternative<QString>(newer));
    const QString& message = std::get<QString>(newer);
    EXPECT_TRUE(message.endsWith("written by a newer RUVEX Viewer (index version 7; this one "
                                 "reads up to 1): open it with that version"))
        << qPrintable(message);
    EXPECT_EQ(server.sql(address, "SELECT version FROM schema_version").toInt(), 7);
    EXPECT_EQ(server.sql(address, "SELECT count(*) FROM recordings").toInt(), 1);
}

TEST(LibraryPostgresIndex, AnAddressWithAPasswordIsRefusedAndNotRepeated) {
    for (const char* address : {"postgresql://fleet:s3cret@localhost/library",
                                "postgresql:///library?host=/tmp&password=s3cret"}) {
        auto opened = RVXPostgresLibraryIndex::open(address);
        ASSERT_TRUE(std::holds_alternative<QString>(opened)) << address;
        EXPECT_FALSE(std::get<QString>(opened).contains("s3cret")) << address;
        EXPECT_TRUE(std::get<QString>(opened).contains("password")) << address;
    }
    EXPECT_TRUE(std::holds_alternative<QString>(RVXPostgresLibraryIndex::open("library.db")));
}

TEST(LibraryPostgresIndex, AServiceFileOrLibpqsEnvironmentNamesTheServer) {
    PostgresTestServer& server = PostgresTestServer::instance();
    ASSERT_EQ(server.error(), QString());
    const QUrl full(server.newDatabase());
    const QString host = QUrlQuery(full).queryItemValue("host", QUrl::FullyDecoded);
    const QString database = full.path().mid(1);
    TempTree tree;
    // Where the server is and who to be: libpq's own service file, not the address.
    const QString services =
        tree.file("pg_service.conf", QStringLiteral("[fleet]\nhost=%1\nuser=postgres\ndbname=%2\n")
                                         .arg(host, database)
                                         .toUtf8());
    qputenv("PGSERVICEFILE", services.toUtf8());
    EXPECT_TRUE(openIndex("postgresql:///?service=fleet"));
    qunsetenv("PGSERVICEFILE");
    qputenv("PGHOST", host.toUtf8());
    qputenv("PGUSER", "postgres");
    EXPECT_TRUE(openIndex("postgresql:///" + database));
    qunsetenv("PGHOST");
    qunsetenv("PGUSER");
    auto missing =
        RVXPostgresLibraryIndex::open("postgresql:///nowhere?host=" + host + "&user=postgres");
    ASSERT_TRUE(std::holds_alternative<QString>(missing));
    EXPECT_TRUE(std::get<QString>(missing).startsWith("nowhere on " + host + ": "))
        << qPrintable(std::get<QString>(missing));
}

TEST(LibraryPostgresIndex, TwoWorkstationsAddingTheSameCardAtOnceRegisterItOnce) {
    PostgresTestServer& server = PostgresTestServer::instance();
    ASSERT_EQ(server.error(), QString());
    const QString address = server.newDatabase();
    ASSERT_TRUE(openIndex(address));
    // Each a batch of its own recording and the one both import; both at the same moment,
    // each on its own connection.
    constexpr int kRounds = 5;
    std::optional<QString> results[2][kRounds];
    std::latch ready(2);
    auto workstation = [&](int which) {
        auto index = openIndex(address);
        ready.arrive_and_wait();
        if (!index)
            return;
        for (int round = 0; round < kRounds; ++round) {
            RVXLibraryCard card;
            card.filesystemUuid = QStringLiteral("CARD-%1").arg(round);
            card.driveSerial = "SERIAL";
            card.source = QStringLiteral("/media/card%1").arg(which);
            if (auto error = index->rememberCard(card)) {
                results[which][round] = error;
                continue;
            }
            std::vector<RVXLibraryRecording> batch{
                recordingNamed(QStringLiteral("alwa_20260314_08%1%2_F.MP4").arg(round).arg(which)),
                recordingNamed(QStringLiteral("alwa_20260314_09%1_F.MP4").arg(round))};
            results[which][round] = index->addRecordings(batch);
        }
    };
    std::thread first(workstation, 0), second(workstation, 1);
    first.join();
    second.join();

    int won = 0;
    for (int round = 0; round < kRounds; ++round) {
        // One batch in, the other refused whole: its own recording went with it.
        EXPECT_NE(bool(results[0][round]), bool(results[1][round])) << round;
        won += results[0][round] ? 1 : 0;
        EXPECT_EQ(server
                      .sql(address, QStringLiteral("SELECT count(*) FROM recordings WHERE "
                                                   "name LIKE 'alwa_20260314_09%1%'")
                                        .arg(round))
                      .toInt(),
                  1)
            << round;
    }
    EXPECT_EQ(server.sql(address, "SELECT count(*) FROM recordings").toInt(), 2 * kRounds);
    EXPECT_EQ(server.sql(address, "SELECT count(*) FROM cards").toInt(), kRounds);
}

TEST(LibraryPostgresIndex, AServerGoneMidImportIsSaidAndTheIndexStaysWhole) {
    PostgresTestServer server;
    ASSERT_EQ(server.error(), QString());
    const QString address = server.newDatabase();
    TempTree tree;
    const QString folder = tree.path("lib");
    QDir().mkpath(folder);
    auto library = std::make_unique<RVXLibrary>(folder, openIndex(address));
    bool stopped = false;
    const auto stop = [&](const RVXLibraryProgress& p) {
        if (stopped || p.doneFiles < 2)
            return;
        stopped = true;
        EXPECT_EQ(server.pause(), QString());
    };
    const RVXLibraryImport::Result r = RVXLibraryImport::run(
        *library, demoCard(), RVXLibraryImportRecord::Choice::Everything, stop);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(r.error);

    // Back: the same index answers again (the card came before the files), what was
    // committed is whole, and the next import finishes the card.
    ASSERT_EQ(server.resume(), QString());
    EXPECT_EQ(library->index().cards().size(), 1u);
    library.reset();
    library = std::make_unique<RVXLibrary>(folder, openIndex(address));
    ASSERT_EQ(library->lock(), std::nullopt);
    ASSERT_EQ(library->recover(), std::nullopt);
    EXPECT_TRUE(RVXLibraryCheck::run(*library).clean());
    const RVXLibraryImport::Result again = RVXLibraryImport::run(*library, demoCard());
    ASSERT_EQ(again.error, std::nullopt) << qPrintable(*again.error);
    EXPECT_EQ(library->index().recordings({}).size(), 8u);
    EXPECT_EQ(library->index().trips({}).size(), 2u);
    EXPECT_TRUE(RVXLibraryCheck::run(*library).clean());
}

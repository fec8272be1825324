#include "support/FakeHost.h"
#include "support/ServerDatabase.h"

#include "host/db/AccountDatabase.h"
#include "host/db/AccountSchema.h"
#include "platform/AutomationError.h"
#include "platform/data/Ado.h"
#include "platform/data/DatabaseError.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace q7;
namespace db = q7::host::db;

namespace {

// Every row of a table, as sorted texts.
QStringList rowsOf(data::Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(table)))
        return {QStringLiteral("error: ") + table};
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            if (query.record().fieldName(i) != QLatin1String("rowid")) // the server's row number of a table without a key
                cells.append(fake::comparableText(query.value(i)));
        rows.append(cells.join(u'|'));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

TEST(ServerAccount, DemoAccountHoldsTheSameRowsAsTheFile)
{
    Q7_NEEDS_SERVER();
    data::Connection file, server;
    db::openAccount(file, fake::demoAccountPath());
    db::openAccount(server, fake::serverDemoAccount());
    EXPECT_TRUE(server.isServer());
    EXPECT_FALSE(server.isEmbedded());
    for (const char* table : {"Inventory", "v_bas_inventory", "bas_part", "ecn_ecnapply", "ecn_ecnapplydetail", "bom_bom", "bom_parent",
                              "bom_opcomponentopt", "bom_opcomponent", "bom_opcomponentsub", "bom_opcomponentrmk", "bom_opcomponentloc",
                              "v_bom_opcomponentloc", "v_bom_parent_rpt", "WareHouse", "Department", "UserDef", "sfc_prouting",
                              "sfc_proutingdetail"}) {
        const QStringList expected = rowsOf(file, QString::fromLatin1(table));
        EXPECT_FALSE(expected.isEmpty()) << table;
        EXPECT_EQ(rowsOf(server, QString::fromLatin1(table)), expected) << table;
    }
}

TEST(ServerAccount, SyntheticAccountIsTheSameForest)
{
    Q7_NEEDS_SERVER();
    const fake::ServerDatabase database;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("synthetic.db"));
    const db::SyntheticOptions options{2500, 4, 3, 7}; // more rows than one statement of the server's load takes
    const auto onFile = db::createSyntheticAccount(path, options);
    const auto onServer = db::createSyntheticAccount(database.account(), options);
    EXPECT_EQ(onServer.lines, onFile.lines);
    EXPECT_EQ(onServer.boms, onFile.boms);
    data::Connection file, server;
    db::openAccount(file, path);
    db::openAccount(server, database.account());
    for (const char* table : {"Inventory", "bas_part", "bom_bom", "bom_parent", "bom_opcomponent"})
        EXPECT_EQ(rowsOf(server, QString::fromLatin1(table)), rowsOf(file, QString::fromLatin1(table))) << table;
}

TEST(ServerAccount, CreatingRefusesWhatIsThereAndOpeningRefusesWhatIsNoAccount)
{
    Q7_NEEDS_SERVER();
    const fake::ServerDatabase database;
    const QString target = database.account();
    // an empty database holds no account
    data::Connection connection;
    EXPECT_TRUE(failure([&] { db::openAccount(connection, target); }).contains(QStringLiteral("holds no account")));
    EXPECT_EQ(db::accountStateOf(target), db::AccountState::Missing);

    // another program's tables are kept unless asked to replace them
    {
        data::Connection raw;
        raw.Open(target);
        raw.executeNative(QStringLiteral("CREATE TABLE invoices (id integer); INSERT INTO invoices VALUES (1)"));
    }
    EXPECT_EQ(db::accountStateOf(target), db::AccountState::Foreign);
    EXPECT_TRUE(failure([&] { db::createDemoAccount(target); }).contains(QStringLiteral("holds other tables")));
    EXPECT_TRUE(failure([&] { db::openAccount(connection, target); }).contains(QStringLiteral("not an account")));
    {
        data::Connection raw;
        raw.Open(target);
        EXPECT_EQ(raw.query(QStringLiteral("SELECT count(*) FROM invoices")).rows.value(0).value(0).toInt(), 1); // left as it was
    }
    db::createDemoAccount(target, db::Existing::Replace);
    EXPECT_EQ(db::accountStateOf(target), db::AccountState::Finished);

    // a finished account is replaced only on request; a failed build leaves the old account
    EXPECT_TRUE(failure([&] { db::createDemoAccount(target); }).contains(QStringLiteral("already exists")));
    EXPECT_FALSE(failure([&] {
                     db::buildAccountFile(target, db::Existing::Replace, [](data::Connection& c) {
                         db::createSchema(c);
                         throw AutomationError(5, QStringLiteral("stopped halfway"));
                     });
                 }).isEmpty());
    db::openAccount(connection, target);
    EXPECT_EQ(connection.query(QStringLiteral("SELECT count(*) FROM bom_opcomponent")).rows.value(0).value(0).toInt(), 34);

    // an account whose mark is missing is unfinished
    connection.executeNative(QStringLiteral("DELETE FROM q7_account"));
    connection.Close();
    EXPECT_TRUE(failure([&] { db::openAccount(connection, target); }).contains(QStringLiteral("unfinished")));
}

TEST(ServerAccount, ConnectionTextIsCheckedBeforeAnythingIsSent)
{
    Q7_NEEDS_SERVER();
    data::Connection connection;
    const struct {
        QString text;
        const char* message;
    } cases[] = {
        {fake::serverConnection() + QStringLiteral(" password=secret"), "holds a password"},
        {QStringLiteral("postgresql://q7:secret@localhost/x"), "holds a password"},
        {QStringLiteral("host=localhost dbname='unterminated"), "Not a PostgreSQL connection string"},
        {fake::serverConnection() + QStringLiteral(" dbname=q7_no_such_database"), "Cannot open the server account"},
    };
    for (const auto& c : cases) {
        const QString message = failure([&] { connection.Open(db::serverAccount(c.text)); });
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.message))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("secret"))) << message.toStdString();
    }
    EXPECT_TRUE(failure([&] { connection.Open(QStringLiteral("Provider=PostgreSQL")); }).contains(QStringLiteral("needs Connection=")));
}


TEST(ServerAccount, ErrorsCarryTheServersReasonAndState)
{
    Q7_NEEDS_SERVER();
    const fake::ServerDatabase database;
    // a refused connection names libpq's reason, not the driver's words
    const QString refused = failure([&] {
        data::Connection connection;
        connection.Open(db::serverAccount(QStringLiteral("host=127.0.0.1 port=1 dbname=x connect_timeout=5")));
    });
    EXPECT_TRUE(refused.contains(QStringLiteral("Connection refused"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral("QPSQL"))) << refused.toStdString();
    const QString missing = failure([&] {
        data::Connection connection;
        connection.Open(db::serverAccount(fake::serverConnection() + QStringLiteral(" dbname=q7_no_such_database")));
    });
    EXPECT_TRUE(missing.contains(QStringLiteral("database \"q7_no_such_database\" does not exist"))) << missing.toStdString();

    // a statement's error: the server's message and its SQLSTATE
    data::Connection first, second;
    first.Open(database.account());
    second.Open(database.account());
    const QString unknown = failure([&] { first.query(QStringLiteral("SELECT * FROM q7_no_such_table")); });
    EXPECT_TRUE(unknown.contains(QStringLiteral("relation \"q7_no_such_table\" does not exist"))) << unknown.toStdString();
    EXPECT_TRUE(unknown.contains(QStringLiteral("(SQLSTATE 42P01)"))) << unknown.toStdString();
    EXPECT_FALSE(unknown.contains(QStringLiteral("QPSQL"))) << unknown.toStdString();

    // two writers of one row, the first in a repeatable-read transaction as the operations run
    QSqlQuery a(first.database()), b(second.database());
    ASSERT_TRUE(a.exec(QStringLiteral("CREATE TABLE q7_counter (n INTEGER)")) && a.exec(QStringLiteral("INSERT INTO q7_counter VALUES (1)")));
    ASSERT_TRUE(a.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")) && a.exec(QStringLiteral("SELECT n FROM q7_counter")));
    ASSERT_TRUE(b.exec(QStringLiteral("UPDATE q7_counter SET n = 2")));
    ASSERT_FALSE(a.exec(QStringLiteral("UPDATE q7_counter SET n = 3")));
    EXPECT_EQ(q7::data::sqlState(a.lastError()), QStringLiteral("40001"));
    EXPECT_EQ(q7::data::errorText(a.lastError()), QStringLiteral("could not serialize access due to concurrent update (SQLSTATE 40001)"));
    a.exec(QStringLiteral("ROLLBACK"));
}

namespace {
QStringList recordedWarnings;
void recordWarning(QtMsgType, const QMessageLogContext&, const QString& message) { recordedWarnings.append(message); }
} // namespace

TEST(ServerAccount, TheDriversNoiseStaysOffStandardError)
{
    Q7_NEEDS_SERVER();
    recordedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    if (!q7::data::quietServerDriver()) {
        qInstallMessageHandler(previous);
        GTEST_SKIP() << "the filter was installed before this test's handler (ctest runs each test alone)";
    }
    {
        const fake::ServerDatabase database;
        data::Connection connection;
        connection.Open(database.account());
        QSqlQuery setup(connection.database());
        ASSERT_TRUE(setup.exec(QStringLiteral("CREATE TABLE q7_noise (n INTEGER)")));
        ASSERT_TRUE(setup.exec(QStringLiteral("BEGIN")));
        QSqlQuery prepared(connection.database());
        ASSERT_TRUE(prepared.prepare(QStringLiteral("UPDATE q7_noise SET n = ?")));
        prepared.addBindValue(1);
        ASSERT_TRUE(prepared.exec());
        EXPECT_FALSE(setup.exec(QStringLiteral("SELECT 1 / 0"))); // the transaction is aborted
        prepared.finish();
        prepared = QSqlQuery(); // frees the prepared statement inside the aborted transaction
        setup.exec(QStringLiteral("ROLLBACK"));
    }
    qWarning("a warning of the program's own");
    qInstallMessageHandler(previous);
    EXPECT_EQ(recordedWarnings, QStringList{QStringLiteral("a warning of the program's own")});
}

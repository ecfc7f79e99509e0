#include "cli/progressreporter.h"
#include "cli/queryinput.h"
#include "cli/resultoutput.h"
#include "history/historystore.h"
#include "notify/notifysettings.h"
#include "search/fetchsettings.h"
#include "tests/support/badproxy.h"
#include "tests/support/checkingbaidu.h"
#include "tests/support/inclusionpages.h"
#include "tests/support/loopbackbaidu.h"
#include "tests/support/loopbackproxy.h"
#include "tests/support/rankingpages.h"
#include "tests/support/rawcaptureserver.h"
#include "tests/support/testsettings.h"

#include <QBuffer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

using testsupport::LoopbackBaidu;
using testsupport::Reply;
using testsupport::Request;

namespace {

const QByteArray kAlpha = "http://www.alpha.cn/a.html"; // included, on desktop and mobile
const QByteArray kBeta = "http://www.beta.cn/b";        // not included
const QByteArray kGamma = "http://www.gamma.cn/c";      // included; title and date need quoting
const QByteArray kBroken = "http://www.broken.cn/";     // the site query fails
const QByteArray kSlowKeyword = "慢";                   // its keyword pages answer late
const QByteArray kBrokenKeyword = "坏";                 // its keyword pages fail
const QByteArray kRobot = "http://www.robot.cn/";       // its site query meets the robot check
const QByteArray kNoBlock = "http://www.noblock.cn/";   // mobile: a result text, but no result block
const QByteArray kRobotKeyword = "验";                  // its keyword pages are the robot check

const QByteArray kInclusionHeader = "标题\t网址\t收录\t快照\t原因\n";
const QByteArray kRankingHeader = "关键词\t网址\t收录\t排名\t快照\t原因\n";

// Baidu as the checks see it: site queries by address, keyword pages by keyword.
Reply playBaidu(const Request &request)
{
    const bool https = request.scheme == "https";
    if (https && !request.param("wd").isEmpty() && request.param("rn").isEmpty()) {
        const QByteArray address = request.param("wd");
        if (address.startsWith(kBroken))
            return Reply::dropped();
        if (address == kRobot)
            return Reply::page(testsupport::robotCheckPage());
        // Either scheme: an address is asked for as typed.
        if (address == kAlpha || address == "https://www.alpha.cn/a.html")
            return Reply::page(testsupport::desktopRankingSitePage("Alpha 首页", "2024年5月1日"));
        return Reply::page(testsupport::desktopRankingNotFoundPage());
    }
    if (request.param("rn") == "30") {
        const QByteArray keyword = request.param("wd");
        if (keyword == kBrokenKeyword)
            return Reply::dropped();
        if (keyword == kRobotKeyword)
            return Reply::page(testsupport::robotCheckPage());
        const QByteArray page = testsupport::desktopKeywordPage(
            {{"别的站点", "http://www.other.cn/"}, {"Alpha 的另一页", kAlpha}});
        return keyword == kSlowKeyword ? Reply::delayed(page, 1500) : Reply::page(page);
    }
    if (https && request.param("word").startsWith("http")) {
        const QByteArray address = request.param("word");
        if (address == kRobot)
            return Reply::page(testsupport::robotCheckPage());
        if (address == kAlpha)
            return Reply::page(testsupport::mobileRankingSitePage("https://www.alpha.cn/a.html", "3天前"));
        if (address == kNoBlock)
            return Reply::page(testsupport::mobilePage("<a aria-label=\"搜索结果第1条.标题\">x</a>"));
        if (address == kGamma)
            return Reply::page(testsupport::mobilePage(
                testsupport::mobileFirstResult("http://www.gamma.cn/c/") +
                testsupport::mobileTitleSpan("Say \"hi\", all") + testsupport::mobileDateSpan("3天前")));
        return Reply::page(testsupport::mobileRankingNotFoundPage());
    }
    if (https && !request.param("word").isEmpty())
        return Reply::page(testsupport::mobileKeywordPage({"http://www.other.cn/", kAlpha}));
    return Reply::withStatus(404, QByteArray());
}

struct CliOutcome
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The loopback servers' address, and the CA their certificate is checked against unless trustCa is false.
QStringList endpointArguments(const LoopbackBaidu &baidu, bool trustCa = true)
{
    QStringList arguments = {QStringLiteral("--endpoints-for-testing"),
                             QString::fromLatin1("https://" + baidu.httpsAuthority()),
                             QString::fromLatin1("http://" + baidu.httpAuthority())};
    if (trustCa)
        arguments +=
            {QStringLiteral("--ca-file-for-testing"), QString::fromLatin1(testsupport::testCaFile())};
    return arguments;
}

void startCli(QProcess &process, const LoopbackBaidu &baidu, const QStringList &arguments,
              const QString &dataHome = QString(), bool trustCa = true)
{
    // Each run starts from its settings: not from a pause an earlier run learned from robot checks.
    saveLearnedInterval(*openApplicationSettings(), 0);
    if (!dataHome.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        process.setProcessEnvironment(environment);
    }
    process.setProgram(QStringLiteral(QUILLANE_CLI_UNDER_TEST));
    process.setArguments(endpointArguments(baidu, trustCa) + arguments);
    process.start();
}

CliOutcome runCli(const LoopbackBaidu &baidu, const QStringList &arguments,
                  const QByteArray &input = QByteArray(), const QString &dataHome = QString(),
                  bool trustCa = true)
{
    QProcess process;
    startCli(process, baidu, arguments, dataHome, trustCa);
    CliOutcome outcome;
    if (!process.waitForStarted(10000))
        return outcome;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

// The totals line on standard error (a sanitizer may add lines after it).
QString totalsLine(const QByteArray &err)
{
    const QList<QByteArray> lines = err.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith("总输入："))
            return QString::fromUtf8(*line);
    }
    return QString();
}

// SQLite's own check of a history file: "ok" when it is whole.
QString integrityOf(const QString &path)
{
    QString verdict;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        database.setDatabaseName(path);
        QSqlQuery query(database);
        if (database.open() && query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
            verdict = query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return verdict;
}

QString historyPath(const QString &dataHome)
{
    return dataHome + QStringLiteral("/quillane/history.sqlite");
}

// Reads standard output until it holds lines lines (or the time is up).
QByteArray readLines(QProcess &process, int lines)
{
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (out.count('\n') < lines && clock.elapsed() < 30000) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
    }
    return out;
}

} // namespace

// The command run as a child process against loopback Baidu servers.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    // Every command run here reads its settings from a folder of this test's own, unpaced.
    void initTestCase()
    {
        QVERIFY(m_settingsHome.isValid());
        testsupport::useUnpacedSettings(m_settingsHome.path());
    }

    // The settings file and the options reach the run: requests, retries, time-outs, certificates.
    void settingsAndOptionsReachTheRun_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("storedRetries");
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<int>("expectedRequests");
        QTest::addColumn<int>("expectedExit");
        QTest::addColumn<QString>("expectedNote"); // on standard error, once
        const QString certificate = QStringLiteral("百度的证书未通过验证");
        QTest::newRow("stored retries") << QStringList() << 1 << true << 3 << 3 << QString();
        QTest::newRow("--retries overrides")
            << QStringList{QStringLiteral("--retries=0")} << 1 << true << 2 << 3 << QString();
        QTest::newRow("--timeout cuts a slow answer")
            << QStringList{QStringLiteral("--timeout"), QStringLiteral("1")} << 0 << true << 2 << 3
            << QString();
        QTest::newRow("certificate refused") << QStringList() << 0 << false << 0 << 3 << certificate;
        QTest::newRow("--insecure") << QStringList{QStringLiteral("--insecure")} << 0 << false << 2 << 3
                                    << QString();
    }

    void settingsAndOptionsReachTheRun()
    {
        QFETCH(QStringList, options);
        QFETCH(int, storedRetries);
        QFETCH(bool, trustCa);
        QFETCH(int, expectedRequests);
        QFETCH(int, expectedExit);
        QFETCH(QString, expectedNote);
        {
            const auto store = openApplicationSettings();
            FetchSettings stored = loadFetchSettings(*store);
            stored.retries = storedRetries;
            QVERIFY(saveFetchSettings(*store, stored));
        }
        LoopbackBaidu baidu;
        // A dropped connection for kBroken, a late answer for kBeta (later than --timeout 1).
        baidu.setHandler([](const Request &request) {
            return request.param("wd") == kBeta
                       ? Reply::delayed(testsupport::desktopRankingNotFoundPage(), 2500)
                       : playBaidu(request);
        });
        const CliOutcome outcome = runCli(baidu, QStringList{QStringLiteral("inclusion")} + options,
                                          kBroken + "\n" + kBeta, QString(), trustCa);
        testsupport::useUnpacedSettings(m_settingsHome.path());
        QCOMPARE(baidu.requestCountBesidesHomePage(), expectedRequests);
        QCOMPARE(outcome.exitCode, expectedExit);
        const QByteArray lines = outcome.out;
        QVERIFY2(lines.count("异常") >= 1, lines.constData());
        if (!expectedNote.isEmpty())
            QCOMPARE(outcome.err.count(expectedNote.toUtf8()), 1);
    }
    // The settings file as the command meets it: a value it cannot use stops
    // the run before any request, named with its key and value (unless an
    // option sets it); a file it cannot read is named and its defaults used.
    void readsTheSettingsFileStrictly_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: a folder in its place
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<int>("expectedExit");
        QTest::addColumn<QStringList>("named"); // on standard error
        const auto row = [](const char *name, const QByteArray &fetch, int exit, const QString &named,
                            const QStringList &options = QStringList(), bool trustCa = true) {
            QTest::newRow(name) << QByteArray("[fetch]\n" + fetch + "\n") << options << trustCa << exit
                                << (named.isEmpty() ? QStringList() : QStringList{named});
        };
        row("interval abc", "intervalMs=abc", 2, QStringLiteral("fetch/intervalMs 'abc'"));
        row("interval -5", "intervalMs=-5", 2, QStringLiteral("fetch/intervalMs '-5'"));
        row("interval 10^12", "intervalMs=1000000000000", 2,
            QStringLiteral("fetch/intervalMs '1000000000000'"));
        row("time-out 0", "timeoutSeconds=0", 2, QStringLiteral("fetch/timeoutSeconds '0'"));
        row("agent with a line break", "desktopAgent=\"Q/1\\nX-Injected: 1\"", 2,
            QStringLiteral("fetch/desktopAgent 'Q/1\\nX-Injected: 1'"));
        row("insecure=maybe", "insecure=maybe", 2, QStringLiteral("fetch/insecure 'maybe'"));
        row("unknown proxy mode", "proxyMode=lsit", 2, QStringLiteral("fetch/proxyMode 'lsit'"));
        row("proxy list with a bad line",
            "proxyMode=list\nproxies=http://127.0.0.1:1, socks5h://u:secret@nohost", 2,
            QStringLiteral("fetch/proxies 'socks5h://u:***@nohost': 第 2 行"));
        row("bad value its option overrides", "intervalMs=abc", 0, QString(),
            {QStringLiteral("--interval=0")});
        row("insecure=no checks certificates", "insecure=no", 3, QStringLiteral("百度的证书未通过验证"), {},
            false);
        row("a certificate refused in site ranking", "", 3, QStringLiteral("百度的证书未通过验证"),
            {QStringLiteral("site-ranking"), QStringLiteral("--site"), QStringLiteral("alpha.cn")}, false);
        QTest::newRow("garbage") << QByteArray("\x7f\x45\x4c\x46\x02\x01[fetch\xff") << QStringList() << true
                                 << 0 << QStringList{QStringLiteral("the defaults are used")};
        QTest::newRow("a section left open") << QByteArray("[fetch\nretries=0\n") << QStringList() << true
                                             << 0 << QStringList{QStringLiteral("the defaults are used")};
        QTest::newRow("a folder in the file's place") << QByteArray() << QStringList() << true << 0
                                                      << QStringList{QStringLiteral("the defaults are used")};
    }

    void readsTheSettingsFileStrictly()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, options);
        QFETCH(bool, trustCa);
        QFETCH(int, expectedExit);
        QFETCH(QStringList, named);
        const QString path = openApplicationSettings()->fileName();
        QVERIFY(QFile::remove(path));
        QFile settings(path);
        QVERIFY(file.isEmpty() ? QDir().mkpath(path)
                               : settings.open(QIODevice::WriteOnly) && settings.write(file) == file.size());
        settings.close();
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        // The options name their command when it is not inclusion.
        if (options.value(0).startsWith(QLatin1Char('-')) || options.isEmpty())
            options.prepend(QStringLiteral("inclusion"));
        const CliOutcome outcome = runCli(baidu, options, kAlpha, QString(), trustCa);
        QVERIFY(QDir(path).removeRecursively() || QFile::remove(path));
        testsupport::useUnpacedSettings(m_settingsHome.path());
        QCOMPARE(outcome.exitCode, expectedExit);
        for (const QString &text : named)
            QVERIFY2(outcome.err.count(text.toUtf8()) == 1, outcome.err.constData());
        QVERIFY(!outcome.err.contains("secret"));
        if (expectedExit == 2)
            QCOMPARE(baidu.requestCount(), 0);
    }

    // Proxies that do not carry requests: every line ends 异常, each proxy is
    // named once on standard error (its password masked), and no request
    // reaches Baidu past them, whatever no_proxy says.
    void saysFailingProxiesAndNeverGoesDirect_data()
    {
        QTest::addColumn<QStringList>("proxies");
        QTest::addColumn<int>("expectedExit");
        QTest::addColumn<QString>("said"); // with each failing proxy
        const QString passage = QStringLiteral("未能经它连到百度");
        QTest::newRow("refuses") << QStringList{QStringLiteral("refuses")} << 3 << passage;
        QTest::newRow("hangs") << QStringList{QStringLiteral("hangs")} << 3 << passage;
        QTest::newRow("answers garbage") << QStringList{QStringLiteral("garbage")} << 3 << passage;
        QTest::newRow("asks for authentication")
            << QStringList{QStringLiteral("407")} << 3 << QStringLiteral("要求身份验证（HTTP 407）");
        QTest::newRow("SOCKS proxy closes") << QStringList{QStringLiteral("socks-closes")} << 3 << passage;
        QTest::newRow("every proxy of the list dead")
            << QStringList{QStringLiteral("refuses"), QStringLiteral("407"), QStringLiteral("socks-closes")}
            << 3 << QStringLiteral("无法使用");
        QTest::newRow("working proxy") << QStringList{QStringLiteral("tinyproxy")} << 0 << QString();
    }

    void saysFailingProxiesAndNeverGoesDirect()
    {
        QFETCH(QStringList, proxies);
        QFETCH(int, expectedExit);
        QFETCH(QString, said);
        using Fault = testsupport::BadProxy::Fault;
        const QHash<QString, Fault> faults = {{QStringLiteral("hangs"), Fault::Hangs},
                                              {QStringLiteral("garbage"), Fault::AnswersGarbage},
                                              {QStringLiteral("407"), Fault::AsksAuthentication},
                                              {QStringLiteral("socks-closes"), Fault::SocksCloses}};
        std::vector<std::unique_ptr<testsupport::BadProxy>> bad;
        testsupport::LoopbackProxy working(testsupport::LoopbackProxy::Kind::Http);
        QStringList listed;
        QStringList shown;
        for (const QString &proxy : qAsConst(proxies)) {
            if (proxy == QLatin1String("tinyproxy")) {
                if (!working.start())
                    QSKIP("tinyproxy not installed (scripts/install-deps)");
                listed.append(QString::fromLatin1(working.url()));
            } else if (proxy == QLatin1String("refuses")) {
                const QString port = QString::number(testsupport::closedLoopbackPort());
                listed.append(QStringLiteral("http://u:secret@127.0.0.1:") + port);
                shown.append(QStringLiteral("http://u:***@127.0.0.1:") + port);
            } else {
                bad.push_back(std::make_unique<testsupport::BadProxy>(faults.value(proxy)));
                listed.append(QString::fromLatin1(bad.back()->url()));
                shown.append(listed.last());
            }
        }
        QTemporaryDir dir;
        QFile list(dir.filePath(QStringLiteral("proxies.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly) && list.write(listed.join(QLatin1Char('\n')).toUtf8()) > 0);
        list.close();
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        qputenv("no_proxy", "127.0.0.1,localhost");
        const CliOutcome outcome =
            runCli(baidu,
                   {QStringLiteral("inclusion"), QStringLiteral("--proxy-list"), list.fileName(),
                    QStringLiteral("--connect-timeout=1"), QStringLiteral("--timeout=2")},
                   kAlpha + "\n" + kBeta);
        qunsetenv("no_proxy");
        QCOMPARE(outcome.exitCode, expectedExit);
        QVERIFY(!outcome.err.contains("secret"));
        for (const QString &proxy : qAsConst(shown)) {
            QCOMPARE(outcome.err.count(proxy.toUtf8()), 1);
            QVERIFY2(outcome.err.contains(said.toUtf8()), outcome.err.constData());
        }
        if (shown.isEmpty()) {
            QCOMPARE(baidu.requestCountBesidesHomePage(), 2);
            // The session's visit of the home page went through the proxy too.
            QTRY_COMPARE(working.connectionsTo(baidu.httpsPort()), 3);
        } else {
            QCOMPARE(baidu.requestCount(), 0);
            QCOMPARE(outcome.out.count("\t异常\t"), 2);
        }
    }

    void runsBatches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QByteArray>("expectedOut");
        QTest::addColumn<QString>("expectedTotals");
        QTest::addColumn<QString>("expectedNote");
        QTest::addColumn<int>("expectedExit");

        const QByteArray alphaDesktop = "Alpha 首页\t" + kAlpha + "\t已收录\t2024年5月1日\t\n";
        const QByteArray alphaMobile = "示例\t" + kAlpha + "\t已收录\t3天前\t\n";
        const QByteArray betaNotIncluded = "\t" + kBeta + "\t未收录\t\t\n";
        const QString halfIncluded =
            QStringLiteral("总输入：2条 共收录：1条 未收录：1条 异常：0条 收录率：50%");
        // A failed fetch is no verdict: it lowers neither the count of 未收录 nor the rate.
        const QString oneFailed =
            QStringLiteral("总输入：2条 共收录：1条 未收录：0条 异常：1条 收录率：100%");

        QTest::newRow("inclusion pc from stdin")
            << QStringList{QStringLiteral("inclusion")} << QByteArray(kAlpha + "\n" + kBeta + "\n") << false
            << QByteArray(kInclusionHeader + alphaDesktop + betaNotIncluded) << halfIncluded << QString()
            << 0;
        QTest::newRow("inclusion mobile from a CRLF file, dropped lines counted")
            << QStringList{QStringLiteral("inclusion"), QStringLiteral("--device"), QStringLiteral("mobile")}
            << QByteArray(kAlpha + "\r\nno address\r\n\r\n" + kAlpha + "\r\n" + kBeta + "\r\n") << true
            << QByteArray(kInclusionHeader + alphaMobile + betaNotIncluded) << halfIncluded
            << QStringLiteral("已忽略 3 行：空行 1，重复 1，不含 http 1") << 0;
        // Qt's encoder starts it with the byte-order mark, as Notepad does.
        QTest::newRow("inclusion from Notepad's Unicode file")
            << QStringList{QStringLiteral("inclusion")}
            << QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromLatin1(kAlpha + "\r\n" + kBeta))
            << true << QByteArray(kInclusionHeader + alphaDesktop + betaNotIncluded) << halfIncluded
            << QStringLiteral("输入为 UTF-16，已按 UTF-16LE 读取") << 0;
        QTest::newRow("ranking pc from '-', https kept as typed")
            << QStringList{QStringLiteral("ranking"), QStringLiteral("-")}
            << QByteArray("词 https://www.alpha.cn/a.html\n词 " + kBeta) << false
            << QByteArray(kRankingHeader +
                          "词\thttps://www.alpha.cn/a.html\t已收录\t2\t2024年5月1日\t\n词\t" + kBeta +
                          "\t未收录\t--\t\t\n")
            << halfIncluded << QString() << 0;
        QTest::newRow("ranking mobile from a file")
            << QStringList{QStringLiteral("ranking"), QStringLiteral("--device=mobile")}
            << QByteArray("词 " + kAlpha + "\n") << true
            << QByteArray(kRankingHeader + "词\t" + kAlpha + "\t已收录\t2\t3天前\t\n")
            << QStringLiteral("总输入：1条 共收录：1条 未收录：0条 异常：0条 收录率：100%") << QString() << 0;
        QTest::newRow("ranking keeps input order when the first line finishes last")
            << QStringList{QStringLiteral("ranking")}
            << QByteArray(kSlowKeyword + " " + kAlpha + "\n快 " + kAlpha) << false
            << QByteArray(kRankingHeader + kSlowKeyword + "\t" + kAlpha +
                          "\t已收录\t2\t2024年5月1日\t\n快\t" + kAlpha + "\t已收录\t2\t2024年5月1日\t\n")
            << QStringLiteral("总输入：2条 共收录：2条 未收录：0条 异常：0条 收录率：100%") << QString() << 0;
        QTest::newRow("failed site query exits 3")
            << QStringList{QStringLiteral("inclusion")} << QByteArray(kBroken + "\n" + kAlpha) << false
            << QByteArray(kInclusionHeader + "\t" + kBroken + "\t异常\t\t连接失败\n" + alphaDesktop)
            << oneFailed << QString() << 3;
        // "0Oo" once separated a result's fields.
        QTest::newRow("failed line whose address holds 0Oo exits 3")
            << QStringList{QStringLiteral("inclusion")} << QByteArray(kBroken + "0Oo/x\n" + kAlpha) << false
            << QByteArray(kInclusionHeader + "\t" + kBroken + "0Oo/x\t异常\t\t连接失败\n" + alphaDesktop)
            << oneFailed << QString() << 3;
        QTest::newRow("failed keyword search exits 3")
            << QStringList{QStringLiteral("ranking"), QStringLiteral("--device"), QStringLiteral("pc")}
            << QByteArray(kBrokenKeyword + " " + kAlpha) << false
            << QByteArray(kRankingHeader + kBrokenKeyword + "\t" + kAlpha +
                          "\t已收录\t异常\t2024年5月1日\t连接失败\n")
            << QStringLiteral("总输入：1条 共收录：1条 未收录：0条 异常：1条 收录率：100%") << QString() << 3;
        // A page's texts come without line breaks; quoting them is formatsRows' case.
        QTest::newRow("csv quotes commas and quotes")
            << QStringList{QStringLiteral("inclusion"), QStringLiteral("--device"), QStringLiteral("mobile"),
                           QStringLiteral("--csv")}
            << QByteArray(kGamma + "\n" + kBeta) << false
            << QByteArray("\xEF\xBB\xBF标题,网址,收录,快照,原因\r\n\"Say \"\"hi\"\", all\"," + kGamma +
                          ",已收录,3天前,\r\n," + kBeta + ",未收录,,\r\n")
            << halfIncluded << QString() << 0;
        QTest::newRow("tsv keeps one line per result")
            << QStringList{QStringLiteral("inclusion"), QStringLiteral("--device"), QStringLiteral("mobile")}
            << QByteArray(kGamma) << false
            << QByteArray(kInclusionHeader + "Say \"hi\", all\t" + kGamma + "\t已收录\t3天前\t\n")
            << QStringLiteral("总输入：1条 共收录：1条 未收录：0条 异常：0条 收录率：100%") << QString() << 0;
        // Every line ends with a verdict or 异常, and the totals add up to 总输入.
        QTest::newRow("mobile answer with a result text but no result block")
            << QStringList{QStringLiteral("inclusion"), QStringLiteral("--device=mobile")}
            << QByteArray(kAlpha + "\n" + kNoBlock + "\n" + kBeta) << false
            << QByteArray(kInclusionHeader + alphaMobile + "\t" + kNoBlock + "\t异常\t\t页面结构无法解析\n" +
                          betaNotIncluded)
            << QStringLiteral("总输入：3条 共收录：1条 未收录：1条 异常：1条 收录率：50%") << QString() << 3;
        QTest::newRow("no line to check")
            << QStringList{QStringLiteral("inclusion")} << QByteArray("no address\n") << false
            << kInclusionHeader << QStringLiteral("总输入：0条 共收录：0条 未收录：0条 异常：0条 收录率：0%")
            << QStringLiteral("已忽略 1 行：空行 0，重复 0，不含 http 1") << 0;
    }

    void runsBatches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(bool, fromFile);
        QFETCH(QByteArray, expectedOut);
        QFETCH(QString, expectedTotals);
        QFETCH(QString, expectedNote);
        QFETCH(int, expectedExit);

        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        QTemporaryDir dir;
        if (fromFile) {
            QFile file(dir.filePath(QStringLiteral("地址.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(input);
            file.close();
            arguments.append(file.fileName());
            input.clear();
        }
        const CliOutcome outcome = runCli(baidu, arguments, input);
        if (totalsLine(outcome.err) != expectedTotals)
            qWarning("standard error:\n%s", outcome.err.constData());
        QCOMPARE(outcome.out, expectedOut);
        QCOMPARE(totalsLine(outcome.err), expectedTotals);
        if (!expectedNote.isEmpty())
            QVERIFY2(outcome.err.contains(expectedNote.toUtf8()), outcome.err.constData());
        QCOMPARE(outcome.exitCode, expectedExit);
    }

    // Every 异常 line says why Baidu's answer was no verdict, in the last column of the output and the
    // report.
    void explainsFailedLines_data()
    {
        QTest::addColumn<QByteArray>("answer"); // to every site query
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<QString>("output"); // empty (TSV), "--csv" or a report's file name
        QTest::addColumn<QString>("reason");
        const auto row = [](const char *name, const QByteArray &answer, const char *reason,
                            bool trustCa = true, const QString &output = QString()) {
            QTest::newRow(name) << answer << trustCa << output << QString::fromUtf8(reason);
        };
        row("robot check page", "robot", "百度安全验证");
        row("302 to the robot check", "wappass", "百度安全验证");
        row("block page", "block", "封禁页面");
        row("server error", "502", "服务器错误 502");
        row("connection closed", "dropped", "连接失败");
        row("time-out", "late", "连接超时");
        row("unreadable page", "binary", "页面无法解析");
        row("redirect elsewhere", "redirect", "重定向无法读取");
        row("certificate not trusted", "page", "证书不受信任", false);
        row("csv", "502", "服务器错误 502", true, QStringLiteral("--csv"));
        row("xlsx report", "robot", "百度安全验证", true, QStringLiteral("原因.xlsx"));
        row("xls report", "block", "封禁页面", true, QStringLiteral("原因.xls"));
    }

    void explainsFailedLines()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, trustCa);
        QFETCH(QString, output);
        QFETCH(QString, reason);
        LoopbackBaidu baidu;
        baidu.setHandler([answer](const Request &) {
            if (answer == "robot")
                return Reply::page(testsupport::robotCheckPage());
            if (answer == "wappass")
                return Reply::redirect("https://wappass.baidu.com/static/captcha/tuxing.html?ak=x");
            if (answer == "block")
                return Reply::page(
                    "<html><head><title>页面不存在_百度搜索</title></head><body><p>抱歉，没有找到该URL"
                    "</p></body></html>");
            if (answer == "502")
                return Reply::withStatus(502, "<html><body>bad gateway</body></html>");
            if (answer == "dropped")
                return Reply::dropped();
            if (answer == "late")
                return Reply::delayed(testsupport::desktopRankingNotFoundPage(), 3000);
            if (answer == "binary")
                return Reply::page(QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + QByteArray(300, '\x95'));
            if (answer == "redirect")
                return Reply::redirect("https://127.0.0.1:1/elsewhere"); // never followed
            return Reply::page(testsupport::desktopRankingNotFoundPage());
        });
        QTemporaryDir dir;
        QStringList arguments{QStringLiteral("inclusion"), QStringLiteral("--retries"), QStringLiteral("0"),
                              QStringLiteral("--timeout"), QStringLiteral("1")};
        const bool report = output.contains(QLatin1Char('.'));
        if (report)
            arguments << QStringLiteral("--report") << dir.filePath(output);
        else if (!output.isEmpty())
            arguments << output;
        const CliOutcome outcome =
            runCli(baidu, arguments, "http://www.a.cn/1\nhttp://www.a.cn/2\n", QString(), trustCa);
        QCOMPARE(outcome.exitCode, 3);
        const QByteArray cells = "\t异常\t\t" + reason.toUtf8();
        if (output == QLatin1String("--csv")) {
            QVERIFY2(outcome.out.startsWith("\xEF\xBB\xBF标题,网址,收录,快照,原因\r\n"),
                     outcome.out.constData());
            QCOMPARE(outcome.out.count(QByteArray(",异常,," + reason.toUtf8() + "\r\n")), 2);
        } else {
            QVERIFY(outcome.out.startsWith(kInclusionHeader));
            QCOMPARE(outcome.out.count(cells + '\n'), 2);
        }
        // Once per run: the way around an untrusted certificate, and what it costs.
        QCOMPARE(outcome.err.count("“不验证证书”"), trustCa ? 0 : 1);
        if (!trustCa)
            QVERIFY2(outcome.err.contains("伪造"), outcome.err.constData());
        if (!report)
            return;
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, json\n"
                            "p = sys.argv[1]\n"
                            "if p.endswith('.xlsx'):\n"
                            "    import openpyxl\n"
                            "    ws = openpyxl.load_workbook(p).worksheets[0]\n"
                            "    cell = lambda r, c: ws.cell(row=r, column=c).value\n"
                            "else:\n"
                            "    import xlrd\n"
                            "    ws = xlrd.open_workbook(p).sheet_by_index(0)\n"
                            "    cell = lambda r, c: ws.cell_value(r - 1, c - 1)\n"
                            "print(json.dumps([cell(3, c) for c in range(1, 6)] + [cell(4, 3), cell(4, 5)],"
                            " ensure_ascii=False))\n"),
             dir.filePath(output)});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        QStringList texts;
        for (const QJsonValue &value : read)
            texts << value.toString();
        QCOMPARE(texts, QStringList({QStringLiteral("标题"), QStringLiteral("网址"), QStringLiteral("收录"),
                                     QStringLiteral("快照"), QStringLiteral("原因"), QStringLiteral("异常"),
                                     reason}));
    }

    // 收录率 is rounded half up to a whole percent, on standard error and in the history's list.
    void roundsTheInclusionRate_data()
    {
        QTest::addColumn<int>("included");
        QTest::addColumn<int>("notIncluded");
        QTest::addColumn<QString>("rate");
        QTest::newRow("6 of 7") << 6 << 1 << QStringLiteral("86%");
        QTest::newRow("2 of 3") << 2 << 1 << QStringLiteral("67%");
        QTest::newRow("1 of 3") << 1 << 2 << QStringLiteral("33%");
        QTest::newRow("1 of 8, a half") << 1 << 7 << QStringLiteral("13%");
        QTest::newRow("199 of 200") << 199 << 1 << QStringLiteral("100%");
    }

    void roundsTheInclusionRate()
    {
        QFETCH(int, included);
        QFETCH(int, notIncluded);
        QFETCH(QString, rate);
        LoopbackBaidu baidu;
        baidu.setHandler([](const Request &request) {
            return Reply::page(request.param("wd").contains("/in")
                                   ? testsupport::desktopRankingSitePage("页", "2024年5月1日")
                                   : testsupport::desktopRankingNotFoundPage());
        });
        QByteArray input;
        for (int i = 0; i < included + notIncluded; ++i)
            input +=
                (i < included ? "http://www.a.cn/in" : "http://www.a.cn/out") + QByteArray::number(i) + '\n';
        QTemporaryDir data;
        const CliOutcome outcome =
            runCli(baidu, {QStringLiteral("inclusion"), QStringLiteral("--save")}, input, data.path());
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(totalsLine(outcome.err).endsWith(QStringLiteral("收录率：") + rate),
                 outcome.err.constData());
        const CliOutcome list =
            runCli(baidu, {QStringLiteral("history"), QStringLiteral("list")}, {}, data.path());
        QVERIFY2(list.out.contains(QStringLiteral("收录率 %1").arg(rate).toUtf8()), list.out.constData());
    }

    // A mining run is kept like any other, in a history it creates and in one it finds.
    void keepsMiningRuns()
    {
        LoopbackBaidu baidu;
        baidu.setHandler([](const Request &request) {
            if (request.path == "/sugrec")
                return Reply::page(request.param("wd") == "词"
                                       ? R"({"q":"词","g":[{"type":"sug","q":"词语"}]})"
                                       : R"({"q":"x","g":[]})");
            return Reply::page(testsupport::desktopRankingNotFoundPage());
        });
        QTemporaryDir data;
        const QStringList mine{QStringLiteral("mine"), QStringLiteral("--save")};
        const CliOutcome first = runCli(baidu, mine, "词\n", data.path());
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(!first.err.contains("历史记录"), first.err.constData());
        QCOMPARE(runCli(baidu, mine, "词\n", data.path()).exitCode, 0);
        const CliOutcome list =
            runCli(baidu, {QStringLiteral("history"), QStringLiteral("list")}, {}, data.path());
        const QList<QByteArray> runs = list.out.trimmed().split('\n');
        QCOMPARE(runs.size(), 2);
        QVERIFY2(runs.first().contains("\t挖掘\t\t1行\t种子词 1\t共挖掘 1\t异常 0"), list.out.constData());
        const QByteArray id = runs.first().left(runs.first().indexOf('\t'));
        const CliOutcome shown =
            runCli(baidu, {QStringLiteral("history"), QStringLiteral("show"), QString::fromLatin1(id)}, {},
                   data.path());
        QCOMPARE(shown.out, first.out);
    }

    // A kept run ends when its last line is in, not when the command is done with it.
    void keepsTheTimeARunEnded()
    {
        LoopbackBaidu baidu;
        baidu.setHandler(
            [](const Request &) { return Reply::delayed(testsupport::desktopRankingNotFoundPage(), 1200); });
        QTemporaryDir data;
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const CliOutcome outcome = runCli(baidu, {QStringLiteral("inclusion"), QStringLiteral("--save")},
                                          "http://www.a.cn/\n", data.path());
        const QDateTime after = QDateTime::currentDateTimeUtc();
        QCOMPARE(outcome.exitCode, 0);
        HistoryStore store(historyPath(data.path()));
        const StoredRun run = store.runs().value(0);
        QVERIFY(run.startedAt >= before.addMSecs(-1000) && run.startedAt.msecsTo(run.endedAt) >= 1100);
        QVERIFY(run.endedAt <= after);
    }

    // Every answer page behind a "异常" lands in the folder, named by row, check and request; nothing else
    // does.
    // Baidu's check passed in a browser, whose cookies the command starts from and keeps.
    void passesTheRobotCheckWithCookies_data()
    {
        QTest::addColumn<QStringList>("commandLine");
        QTest::addColumn<bool>("cookies");
        QTest::addColumn<int>("exitCode");
        const QStringList inclusion{QStringLiteral("inclusion")};
        const QStringList ranking{QStringLiteral("ranking"), QStringLiteral("--device=mobile")};
        QTest::newRow("inclusion without cookies") << inclusion << false << 3;
        QTest::newRow("inclusion with the passed check's cookies") << inclusion << true << 0;
        QTest::newRow("mobile ranking without cookies") << ranking << false << 3;
        QTest::newRow("mobile ranking with the passed check's cookies") << ranking << true << 0;
    }

    void passesTheRobotCheckWithCookies()
    {
        QFETCH(QStringList, commandLine);
        QFETCH(bool, cookies);
        QFETCH(int, exitCode);
        LoopbackBaidu baidu;
        const testsupport::CheckingBaidu checking(baidu);
        baidu.setHandler(checking.wrap(playBaidu));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cookies.txt"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(cookies ? "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tBDPASS\tpassed\n"
                              : "");
        written.close();
        const QByteArray input = commandLine.first() == QLatin1String("ranking")
                                     ? QByteArray("词 " + kAlpha + '\n')
                                     : QByteArray(kAlpha + '\n');
        const CliOutcome outcome =
            runCli(baidu,
                   commandLine + QStringList{QStringLiteral("--cookies"), file, QStringLiteral("--retries"),
                                             QStringLiteral("0")},
                   input, dir.path());
        QCOMPARE(outcome.exitCode, exitCode);
        // Said once, with the address to open and the file to export to.
        QCOMPARE(outcome.err.count("--cookies " + file.toUtf8()), cookies ? 0 : 1);
        QCOMPARE(outcome.err.contains(testsupport::CheckingBaidu::kCheckPath), !cookies);
        QVERIFY(checking.homeVisits() >= 1);
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
        if (cookies) {
            QCOMPARE(status.st_mode & 0777, 0600u);
            QFile back(file);
            QVERIFY(back.open(QIODevice::ReadOnly));
            QVERIFY(back.readAll().contains("BAIDUID"));
        }
    }

    void savesFailedPages_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("inclusion, robot check on row 2")
            << QStringList{QStringLiteral("inclusion")} << QByteArray(kAlpha + "\n" + kRobot + "\n" + kBroken)
            << QStringList{QStringLiteral("0002-inclusion-site.html")};
        QTest::newRow("ranking, robot check on the keyword page")
            << QStringList{QStringLiteral("ranking")}
            << QByteArray(kRobotKeyword + " " + kAlpha + "\n词 " + kAlpha)
            << QStringList{QStringLiteral("0001-ranking-keyword.html")};
        QTest::newRow("mobile ranking, robot check on the site query")
            << QStringList{QStringLiteral("ranking"), QStringLiteral("--device=mobile")}
            << QByteArray("词 " + kAlpha + "\n词 " + kRobot)
            << QStringList{QStringLiteral("0002-ranking-site.html")};
    }

    void savesFailedPages()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, files);
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("页面/新建"));
        const CliOutcome outcome =
            runCli(baidu, arguments + QStringList{QStringLiteral("--save-pages"), folder}, input);
        QCOMPARE(outcome.exitCode, 3);
        const QStringList saved = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(saved, files);
        for (const QString &name : saved) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), testsupport::robotCheckPage());
        }
    }

    // Baidu changes its markup mid-run: after five pages in a row that cannot be
    // read the run stops, says so with the folder that keeps those pages, and
    // exits with 4; nothing more is asked.
    void stopsWhenBaiduChangesItsLayout_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("line"); // repeated with a number
        QTest::addColumn<bool>("savePages");
        QTest::newRow("ranking") << QStringList{QStringLiteral("ranking")}
                                 << QByteArray("词 http://www.a.cn/") << false;
        QTest::newRow("mobile inclusion, --save-pages")
            << QStringList{QStringLiteral("inclusion"), QStringLiteral("--device=mobile")}
            << QByteArray("http://www.a.cn/") << true;
        QTest::newRow("site ranking")
            << QStringList{QStringLiteral("site-ranking"), QStringLiteral("--site"), QStringLiteral("a.cn")}
            << QByteArray("词") << false;
        QTest::newRow("mining") << QStringList{QStringLiteral("mine")} << QByteArray("词") << false;
    }

    void stopsWhenBaiduChangesItsLayout()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, line);
        QFETCH(bool, savePages);
        constexpr int kLines = 40;
        LoopbackBaidu baidu;
        std::atomic<int> pages{0};
        baidu.setHandler([&](const Request &request) {
            if (request.path == "/sugrec")
                return Reply::page(R"({"q":"x","g":[]})");
            // Two answers in the layout the reader knows, then a new one.
            if (++pages > 2)
                return Reply::page(
                    "<html><head><title>词_百度搜索</title></head><body><div id=\"main-2030\">"
                    "<div class=\"card-x\"><a href=\"http://www.a.cn/\">A</a></div></div></body></html>");
            if (!request.param("word").isEmpty())
                return Reply::page(testsupport::mobileRankingSitePage("http://www.a.cn/", "1天前"));
            return Reply::page(request.param("rn").isEmpty()
                                   ? testsupport::desktopRankingSitePage("A", "1天前")
                                   : testsupport::desktopKeywordPage({{"A", "http://www.a.cn/"}}));
        });
        QByteArray input;
        for (int i = 0; i < kLines; ++i)
            input += line + QByteArray::number(i) + "\n";
        QTemporaryDir dataHome;
        const QString saved = dataHome.filePath(QStringLiteral("saved"));
        const CliOutcome outcome = runCli(
            baidu,
            arguments + (savePages ? QStringList{QStringLiteral("--save-pages"), saved} : QStringList()),
            input, dataHome.path());
        QCOMPARE(outcome.exitCode, 4);
        const QString err = QString::fromUtf8(outcome.err);
        QVERIFY2(err.contains(QStringLiteral("百度页面结构可能已变化，已停止查询")), qPrintable(err));
        QVERIFY2(baidu.requestCount() < kLines, qPrintable(QString::number(baidu.requestCount())));
        const QString folder = savePages ? saved : dataHome.filePath(QStringLiteral("quillane/layout-pages"));
        QVERIFY2(err.contains(folder), qPrintable(err));
        QDirIterator kept(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        for (; kept.hasNext(); kept.next())
            ++count;
        QVERIFY2(count >= 5, qPrintable(QString::number(count)));
    }

    // Two weeks of the same lines: in the second, Baidu includes beta and puts
    // it third for the keyword, alpha moves up to first.
    void keepsRunsInTheHistory_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QByteArray>("changes");

        QTest::newRow("inclusion") << QStringList{QStringLiteral("inclusion")}
                                   << QByteArray(kAlpha + "\n" + kBeta) << QStringLiteral("收录\t电脑端\t2行")
                                   << QByteArray("网址\t上次收录\t本次收录\t变化\n" + kBeta +
                                                 "\t未收录\t已收录\t新收录\n");
        QTest::newRow("ranking") << QStringList{QStringLiteral("ranking")}
                                 << QByteArray("词 " + kAlpha + "\n词 " + kBeta)
                                 << QStringLiteral("排名\t电脑端\t2行")
                                 << QByteArray("关键词\t网址\t上次排名\t本次排名\t变化\n词\t" + kAlpha +
                                               "\t2\t1\t↑1\n词\t" + kBeta + "\t--\t3\t新进前30\n");
        QTest::newRow("site ranking")
            << QStringList{QStringLiteral("site-ranking"), QStringLiteral("--site"),
                           QStringLiteral("alpha.cn")}
            << QByteArray("词") << QStringLiteral("泛排名\t电脑端\t1行")
            << QByteArray("站点\t关键词\t上次排名\t本次排名\t变化\nalpha.cn\t词\t2\t1\t↑1\n");
    }

    void keepsRunsInTheHistory()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, listed);
        QFETCH(QByteArray, changes);
        auto secondWeek = std::make_shared<std::atomic<bool>>(false);
        LoopbackBaidu baidu;
        baidu.setHandler([secondWeek](const Request &request) {
            if (!*secondWeek)
                return playBaidu(request);
            if (request.param("wd") == kBeta && request.param("rn").isEmpty())
                return Reply::page(testsupport::desktopRankingSitePage("Beta", "2024年6月1日"));
            if (request.param("rn") == "30")
                return Reply::page(testsupport::desktopKeywordPage(
                    {{"Alpha", kAlpha}, {"别的站点", "http://www.other.cn/"}, {"Beta", kBeta}}));
            return playBaidu(request);
        });
        QTemporaryDir data;
        const QStringList saved = arguments + QStringList{QStringLiteral("--save")};
        QCOMPARE(runCli(baidu, saved, input, data.path()).exitCode, 0);
        *secondWeek = true;
        const CliOutcome second = runCli(baidu, saved, input, data.path());
        QCOMPARE(second.exitCode, 0);
        QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("quillane/history.sqlite"))));

        const auto history = [&](const QStringList &words) {
            return runCli(baidu, QStringList{QStringLiteral("history")} + words, QByteArray(), data.path());
        };
        const CliOutcome list = history({QStringLiteral("list")});
        QCOMPARE(list.exitCode, 0);
        const QList<QByteArray> runs = list.out.trimmed().split('\n');
        QCOMPARE(runs.size(), 2);
        const QString newest = QString::fromUtf8(runs.first());
        QVERIFY2(newest.contains(listed), runs.first().constData());
        const QString id = newest.section(QLatin1Char('\t'), 0, 0);

        const CliOutcome shown = history({QStringLiteral("show"), id});
        QCOMPARE(shown.out, second.out);
        const CliOutcome changed = history({QStringLiteral("changes"), id});
        QCOMPARE(changed.out, changes);
        const QString first = QString::fromUtf8(runs.last()).section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(first.toInt(), id.toInt() - 1);
        QCOMPARE(history({QStringLiteral("changes"), first}).out,
                 changes.left(changes.indexOf('\n') + 1)); // the first run has nothing to compare with

        const QString report = data.filePath(QStringLiteral("第二周.xlsx"));
        QCOMPARE(history({QStringLiteral("export"), id, report}).exitCode, 0);
        QFile written(report);
        QVERIFY(written.open(QIODevice::ReadOnly) && written.read(2) == "PK");
        QCOMPARE(history({QStringLiteral("show"), QStringLiteral("999")}).exitCode, 2);
    }

    // A saved list checked by `schedule run` (what its service starts) ends in
    // the history, and its digest goes to the settings' channels naming the
    // list; a dead channel is named and the run is kept all the same.
    void scheduledListRunsEndInTheHistory_data()
    {
        QTest::addColumn<bool>("robotAnswers");
        QTest::newRow("robot answers") << true;
        QTest::newRow("robot is dead") << false;
    }
    void scheduledListRunsEndInTheHistory()
    {
        QFETCH(bool, robotAnswers);
        auto secondWeek = std::make_shared<std::atomic<bool>>(false);
        LoopbackBaidu baidu;
        baidu.setHandler([secondWeek](const Request &request) {
            if (*secondWeek && request.param("wd") == kBeta)
                return Reply::page(testsupport::desktopRankingSitePage("Beta", "2024年6月1日"));
            return playBaidu(request);
        });
        LoopbackBaidu robot;
        robot.setHandler([](const Request &) {
            Reply reply = Reply::page(R"({"errcode":0,"errmsg":"ok"})");
            reply.contentType = "application/json";
            return reply;
        });
        const QString hook = QStringLiteral("wecom:") + QString::fromUtf8(robot.httpUrl("/send?key=k"));
        if (!robotAnswers)
            robot.stop();

        QTemporaryDir data;
        QTemporaryDir config;
        const QString settingsFile =
            QString(openApplicationSettings()->fileName()).replace(m_settingsHome.path(), config.path());
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            FetchSettings fetch;
            fetch.pacing.intervalMs = 0;
            fetch.pacing.jitterPercent = 0;
            fetch.retries = 0;
            saveFetchSettings(settings, fetch);
            NotifySettings notify;
            notify.channels = QStringList{hook};
            QVERIFY(saveNotifySettings(settings, notify));
        }
        const auto run = [&](const QStringList &arguments, const QByteArray &input = QByteArray()) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(QUILLANE_CLI_UNDER_TEST), endpointArguments(baidu) + arguments);
            process.write(input);
            process.closeWriteChannel();
            process.waitForFinished(60000);
            return CliOutcome{process.exitCode(), process.readAllStandardOutput(),
                              process.readAllStandardError()};
        };
        const QString name = QStringLiteral("周报 \"收录\" 100%");
        QCOMPARE(run({QStringLiteral("list"), QStringLiteral("save"), name, QStringLiteral("--tool"),
                      QStringLiteral("inclusion")},
                     kAlpha + "\n" + kBeta + "\nno address\n")
                     .exitCode,
                 0);
        QCOMPARE(run({QStringLiteral("list"), QStringLiteral("show"), name}).out,
                 kAlpha + "\n" + kBeta + "\n");
        QCOMPARE(run({QStringLiteral("schedule"), QStringLiteral("run"), name}).exitCode, 0);
        *secondWeek = true;
        const CliOutcome second = run({QStringLiteral("schedule"), QStringLiteral("run"), name});
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.out.contains(kBeta + "\t已收录"), second.out.constData());

        const QList<QByteArray> runs =
            run({QStringLiteral("history"), QStringLiteral("list")}).out.trimmed().split('\n');
        QCOMPARE(runs.size(), 2);
        QVERIFY(QString::fromUtf8(runs.first()).contains(QStringLiteral("收录\t电脑端\t2行")));
        if (robotAnswers) {
            // The first run had nothing to compare with: one digest, the second run's.
            QCOMPARE(robot.requestCount(), 1);
            const QString message = QString::fromUtf8(robot.requests().first().body);
            QVERIFY2(message.contains(name.toHtmlEscaped()) || message.contains(QStringLiteral("周报")),
                     qPrintable(message));
            QVERIFY(message.contains(QString::fromUtf8(kBeta)) && message.contains(QStringLiteral("新收录")));
        } else {
            QVERIFY2(second.err.contains("发送失败"), second.err.constData());
        }
        QCOMPARE(
            run({QStringLiteral("schedule"), QStringLiteral("run"), QStringLiteral("no such list")}).exitCode,
            2);
    }

    void refusesListAndScheduleUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString list = QStringLiteral("list");
        const QString schedule = QStringLiteral("schedule");
        QTest::newRow("no tool") << QStringList{list, QStringLiteral("save"), QStringLiteral("a")}
                                 << QStringLiteral("list save needs --tool");
        QTest::newRow("site for inclusion") << QStringList{list,
                                                           QStringLiteral("save"),
                                                           QStringLiteral("a"),
                                                           QStringLiteral("--tool"),
                                                           QStringLiteral("inclusion"),
                                                           QStringLiteral("--site"),
                                                           QStringLiteral("a.cn")}
                                            << QStringLiteral("applies to site-ranking lists only");
        QTest::newRow("site-ranking without site")
            << QStringList{list, QStringLiteral("save"), QStringLiteral("a"),
                           QStringLiteral("--tool=site-ranking")}
            << QStringLiteral("needs --site");
        QTest::newRow("bad time") << QStringList{schedule, QStringLiteral("add"), QStringLiteral("a"),
                                                 QStringLiteral("--daily"), QStringLiteral("24:00")}
                                  << QStringLiteral("'24:00' is no time of day");
        QTest::newRow("no days") << QStringList{schedule,
                                                QStringLiteral("add"),
                                                QStringLiteral("a"),
                                                QStringLiteral("--weekly"),
                                                QStringLiteral("funday"),
                                                QStringLiteral("08:00")}
                                 << QStringLiteral("'funday' are no days");
        QTest::newRow("two repeats") << QStringList{schedule,
                                                    QStringLiteral("add"),
                                                    QStringLiteral("a"),
                                                    QStringLiteral("--daily"),
                                                    QStringLiteral("08:00"),
                                                    QStringLiteral("--every"),
                                                    QStringLiteral("2"),
                                                    QStringLiteral("08:00")}
                                     << QStringLiteral("needs one of --daily, --weekly or --every");
        QTest::newRow("no list") << QStringList{schedule,
                                                QStringLiteral("add"),
                                                QStringLiteral("nope"),
                                                QStringLiteral("--every"),
                                                QStringLiteral("2"),
                                                QStringLiteral("08:00")}
                                 << QStringLiteral("no list 'nope'");
    }
    void refusesListAndScheduleUsageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        LoopbackBaidu baidu;
        QTemporaryDir data;
        const CliOutcome outcome = runCli(baidu, arguments, QByteArray("x https://a.cn/\n"), data.path());
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY2(QString::fromUtf8(outcome.err).contains(message), outcome.err.constData());
        QCOMPARE(baidu.requestCount(), 0);
    }

    // JSON Lines for scripts: one object per row, typed as the manual says,
    // from a run and from the history alike; several sites in one run read
    // each keyword page once.
    void writesJsonLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // field=value, value as JSON, joined by " "
        QTest::addColumn<int>("keywordPages");
        QTest::newRow("inclusion") << QStringList{QStringLiteral("inclusion")}
                                   << QByteArray(kAlpha + "\n" + kBeta)
                                   << QStringLiteral(
                                          "tool=\"inclusion\" device=\"pc\" line=1 status=\"已收录\" "
                                          "snapshot=\"2024年5月1日\" failure=null")
                                   << 0;
        QTest::newRow("ranking, a number")
            << QStringList{QStringLiteral("ranking"), QStringLiteral("--device=mobile")}
            << QByteArray("词 " + kAlpha)
            << QStringLiteral("device=\"mobile\" position=2 position_status=null "
                              "snapshot=\"3天前\"")
            << 1;
        QTest::newRow("ranking, no number")
            << QStringList{QStringLiteral("ranking")} << QByteArray("词 " + kBeta)
            << QStringLiteral("status=\"未收录\" position=null position_status=\"--\"") << 0;
        QTest::newRow("ranking, 异常")
            << QStringList{QStringLiteral("ranking")} << QByteArray("词 " + kRobot)
            << QStringLiteral("status=\"异常\" position=null position_status=\"异常\"") << -1;
        QTest::newRow("three sites")
            << QStringList{QStringLiteral("site-ranking"), QStringLiteral("--site"),
                           QStringLiteral("other.cn"),     QStringLiteral("--site=alpha.cn"),
                           QStringLiteral("--site"),       QStringLiteral("qa-site.cn")}
            << QByteArray("词\n字")
            << QStringLiteral("tool=\"site-ranking\" keyword=\"词\" "
                              "sites=[{\"address\":\"http://www.other.cn/\",\"count\":1,\"position\":1,"
                              "\"position_status\":null,\"site\":\"other.cn\"},"
                              "{\"address\":\"http://www.alpha.cn/a.html\",\"count\":1,\"position\":2,"
                              "\"position_status\":null,\"site\":\"alpha.cn\"},"
                              "{\"address\":\"\",\"count\":0,\"position\":null,\"position_status\":\"30+\","
                              "\"site\":\"qa-site.cn\"}]")
            << 2;
        QTest::newRow("mining") << QStringList{QStringLiteral("mine")} << QByteArray("种子")
                                << QStringLiteral("tool=\"mining\" device=null") << -1;
    }
    void writesJsonLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QFETCH(int, keywordPages);
        LoopbackBaidu baidu;
        baidu.setHandler([](const Request &request) {
            if (request.path.startsWith("/sugrec"))
                return Reply::page("{\"g\":[{\"q\":\"种子 价格\"}]}");
            return playBaidu(request);
        });
        QTemporaryDir data;
        const CliOutcome run =
            runCli(baidu, arguments + QStringList{QStringLiteral("--json"), QStringLiteral("--save")}, input,
                   data.path());
        QVERIFY2(run.exitCode == 0 || run.exitCode == 3, run.err.constData());
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        QVERIFY(!lines.isEmpty());
        QJsonParseError error;
        const QJsonObject first = QJsonDocument::fromJson(lines.first(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, lines.first().constData());
        for (const QString &pair : expected.split(QLatin1Char(' '))) {
            const QString field = pair.section(QLatin1Char('='), 0, 0);
            const QByteArray value =
                QJsonDocument(QJsonArray{first.value(field)}).toJson(QJsonDocument::Compact);
            QCOMPARE(QString::fromUtf8(value.mid(1, value.size() - 2)), pair.section(QLatin1Char('='), 1));
        }
        if (keywordPages < 0)
            return; // not counted: a mining run's own rows, a robot check's retries
        {
            int asked = 0;
            for (const Request &request : baidu.requests())
                asked += request.param("rn") == "30" ||
                         (!request.param("word").isEmpty() && !request.param("word").startsWith("http"));
            QCOMPARE(asked, keywordPages);
        }
        // The history gives the same objects back, and the lists with them.
        const auto history = [&](const QStringList &words) {
            return runCli(baidu, QStringList{QStringLiteral("history")} + words, QByteArray(), data.path());
        };
        QCOMPARE(history({QStringLiteral("show"), QStringLiteral("1"), QStringLiteral("--json")}).out,
                 run.out);
        const QJsonObject listed =
            QJsonDocument::fromJson(history({QStringLiteral("list"), QStringLiteral("--json")}).out).object();
        QCOMPARE(listed.value(QStringLiteral("run")).toInt(), 1);
        QCOMPARE(listed.value(QStringLiteral("lines")).toInt(), lines.size());
    }

    // The list behind a ranking line: with --with-serp in every row, and alone with --serp LINE.
    void showsTheListBehindARanking()
    {
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        QTemporaryDir data;
        const CliOutcome run = runCli(
            baidu, {QStringLiteral("ranking"), QStringLiteral("--save"), QStringLiteral("--with-serp")},
            QByteArray("词 " + kAlpha), data.path());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject serp =
            QJsonDocument::fromJson(run.out).object().value(QStringLiteral("serp")).toObject();
        const QJsonArray entries = serp.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).toObject().value(QStringLiteral("address")).toString(),
                 QString::fromLatin1(kAlpha));
        QCOMPARE(entries.at(1).toObject().value(QStringLiteral("asked")).toBool(), true);
        QCOMPARE(entries.at(0).toObject().value(QStringLiteral("asked")).toBool(), false);
        QVERIFY(serp.value(QStringLiteral("read_at")).isString());

        const auto show = [&](const QStringList &words) {
            return runCli(
                baidu,
                QStringList{QStringLiteral("history"), QStringLiteral("show"), QStringLiteral("1")} + words,
                QByteArray(), data.path());
        };
        const CliOutcome listed = show({QStringLiteral("--serp"), QStringLiteral("1")});
        QCOMPARE(listed.exitCode, 0);
        QCOMPARE(listed.out,
                 QByteArray("排名\t标题\t显示网址\t网址\t命中\n1\t别的站点\t\thttp://www.other.cn/\t\n"
                            "2\tAlpha 的另一页\t\t" +
                            kAlpha + "\t*\n"));
        QVERIFY2(listed.err.contains("词 " + kAlpha + " 电脑端"), listed.err.constData());
        QCOMPARE(show({QStringLiteral("--serp"), QStringLiteral("2")}).exitCode, 2);
        QCOMPARE(QJsonDocument::fromJson(show({QStringLiteral("--serp=1"), QStringLiteral("--json")}).out)
                     .object()
                     .value(QStringLiteral("entries")),
                 serp.value(QStringLiteral("entries")));
    }

    // A kept run exported from the history writes its positions as numbers, as its own report did.
    void historyExportWritesPositionsAsNumbers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("column"); // the position's, from 1
        QTest::newRow("ranking") << QStringList{QStringLiteral("ranking")} << QByteArray("词 " + kAlpha) << 4;
        QTest::newRow("site ranking")
            << QStringList{QStringLiteral("site-ranking"), QStringLiteral("--site=alpha.cn")}
            << QByteArray("词") << 2;
    }

    void historyExportWritesPositionsAsNumbers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, column);
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
            QSKIP("no /usr/bin/python3 to read the report with");
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        QTemporaryDir data;
        QCOMPARE(
            runCli(baidu, arguments + QStringList{QStringLiteral("--save")}, input, data.path()).exitCode, 0);
        const QString report = data.filePath(QStringLiteral("导出.xlsx"));
        const CliOutcome exported =
            runCli(baidu, {QStringLiteral("history"), QStringLiteral("export"), QStringLiteral("1"), report},
                   {}, data.path());
        QCOMPARE(exported.exitCode, 0);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, json, openpyxl\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                     "print(json.dumps([ws.cell(row=4, column=int(sys.argv[2])).value]))\n"),
                      report, QString::number(column)});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonValue position = QJsonDocument::fromJson(python.readAllStandardOutput()).array().at(0);
        QVERIFY2(position.isDouble(), "the position is stored as text");
        QCOMPARE(position.toDouble(), 2.0);
    }

    // The run goes on as without --save, and says why nothing was kept.
    void unusableHistoryDoesNotStopTheRun_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("named");
        QTest::newRow("corrupt") << QStringLiteral("corrupt") << QStringLiteral("已损坏");
        QTest::newRow("newer version") << QStringLiteral("newer") << QStringLiteral("更新版本");
        QTest::newRow("locked by another writer") << QStringLiteral("locked") << QStringLiteral("占用");
    }

    void unusableHistoryDoesNotStopTheRun()
    {
        QFETCH(QString, damage);
        QFETCH(QString, named);
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        QTemporaryDir data;
        const QString path = data.filePath(QStringLiteral("quillane/history.sqlite"));
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("quillane"))));
        if (damage == QLatin1String("corrupt")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(8192, 'x')) == 8192);
        } else {
            HistoryStore{path};
        }
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            QSqlQuery query(raw);
            if (damage == QLatin1String("newer"))
                QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 99")));
            if (damage == QLatin1String("locked"))
                QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            const CliOutcome outcome =
                runCli(baidu, {QStringLiteral("inclusion"), QStringLiteral("--save")}, kAlpha, data.path());
            QCOMPARE(outcome.exitCode, 0);
            QCOMPARE(outcome.out,
                     QByteArray(kInclusionHeader + "Alpha 首页\t" + kAlpha + "\t已收录\t2024年5月1日\t\n"));
            QVERIFY2(outcome.err.contains(named.toUtf8()), outcome.err.constData());
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // A run killed after some rows were printed: every printed row is in the
    // history, the run is 未完成, and the file is whole.
    void killedRunKeepsEveryPrintedRow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input"); // its last line is never answered
        QTest::newRow("inclusion") << QStringList{QStringLiteral("inclusion")}
                                   << QByteArray(kAlpha + "\n" + kBeta + "\n" + kGamma +
                                                 "\nhttp://www.hang.cn/");
        QTest::newRow("ranking") << QStringList{QStringLiteral("ranking")}
                                 << QByteArray("词 " + kAlpha + "\n词 " + kBeta + "\n挂 " + kAlpha);
        QTest::newRow("site ranking") << QStringList{QStringLiteral("site-ranking"), QStringLiteral("--site"),
                                                     QStringLiteral("alpha.cn")}
                                      << QByteArray("词\n别的\n挂");
    }

    void killedRunKeepsEveryPrintedRow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        LoopbackBaidu baidu;
        baidu.setHandler([](const Request &request) {
            const QByteArray asked = request.param("wd") + request.param("word");
            return asked.contains("hang") || asked == "挂" ? Reply::silent() : playBaidu(request);
        });
        QTemporaryDir data;
        QProcess process;
        startCli(process, baidu, arguments + QStringList{QStringLiteral("--save")}, data.path());
        QVERIFY(process.waitForStarted(10000));
        process.write(input);
        process.closeWriteChannel();
        const int rows = input.count('\n'); // all lines but the last
        const QByteArray printed = readLines(process, rows + 1);
        QCOMPARE(printed.count('\n'), rows + 1);
        ::kill(pid_t(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        QCOMPARE(integrityOf(historyPath(data.path())), QStringLiteral("ok"));
        const CliOutcome list =
            runCli(baidu, {QStringLiteral("history"), QStringLiteral("list")}, {}, data.path());
        QVERIFY2(list.out.contains("未完成"), list.out.constData());
        const QByteArray id = list.out.left(list.out.indexOf('\t'));
        const CliOutcome shown =
            runCli(baidu, {QStringLiteral("history"), QStringLiteral("show"), QString::fromLatin1(id)}, {},
                   data.path());
        QCOMPARE(shown.out, printed);
    }

    // Two runs started at once on a history that does not exist yet: both are kept whole, every time.
    void twoRunsCreatingOneHistoryKeepBoth()
    {
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTemporaryDir data;
            QProcess runs[2];
            for (QProcess &run : runs) {
                startCli(run, baidu, {QStringLiteral("inclusion"), QStringLiteral("--save")}, data.path());
                run.write(kAlpha + "\n" + kBeta);
                run.closeWriteChannel();
            }
            for (QProcess &run : runs) {
                QVERIFY(run.waitForFinished(60000));
                const QByteArray err = run.readAllStandardError();
                QVERIFY2(run.exitCode() == 0 && !err.contains("历史记录"), err.constData());
            }
            const CliOutcome list =
                runCli(baidu, {QStringLiteral("history"), QStringLiteral("list")}, {}, data.path());
            QCOMPARE(list.out.count("\t2行\t"), 2);
            QCOMPARE(integrityOf(historyPath(data.path())), QStringLiteral("ok"));
        }
    }

    // --save-pages never drops a page silently nor leaves half of one.
    void savePagesNeverDropsOrHalvesAPage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("files"); // in the folder afterwards
        QTest::addColumn<int>("said");          // times standard error names a page not saved
        const QString first = QStringLiteral("0001-inclusion-site.html");
        const QString second = QStringLiteral("0002-inclusion-site.html");
        QTest::newRow("full disk") << QStringLiteral("full disk") << QStringList() << 1;
        QTest::newRow("name taken by a folder")
            << QStringLiteral("folder") << QStringList{QStringLiteral("0001-inclusion-site-2.html"), second}
            << 0;
        QTest::newRow("name taken by an earlier run's page")
            << QStringLiteral("file")
            << QStringList{QStringLiteral("0001-inclusion-site-2.html"), first, second} << 0;
    }

    void savePagesNeverDropsOrHalvesAPage()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, files);
        QFETCH(int, said);
        LoopbackBaidu baidu;
        baidu.setHandler([](const Request &) { return Reply::page(testsupport::robotCheckPage()); });
        QTemporaryDir dir;
        const QString taken = dir.filePath(QStringLiteral("0001-inclusion-site.html"));
        if (fault == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(taken));
        QFile earlier(taken);
        if (fault == QLatin1String("file"))
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        // ulimit -f 0: every write to a file fails, as on a full disk.
        const QString limit =
            fault == QLatin1String("full disk") ? QStringLiteral("ulimit -f 0; ") : QString();
        QProcess process;
        process.start(
            QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("trap '' XFSZ; ") + limit + QStringLiteral("exec \"$@\""),
                        QStringLiteral("sh"), QStringLiteral(QUILLANE_CLI_UNDER_TEST)} +
                endpointArguments(baidu) +
                QStringList{QStringLiteral("inclusion"), QStringLiteral("--save-pages"), dir.path()});
        QVERIFY(process.waitForStarted(10000));
        process.write(kAlpha + "\n" + kBeta);
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 3);
        QCOMPARE(process.readAllStandardError().count("cannot save the page"), said);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
        if (fault == QLatin1String("file")) {
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        }
    }

    void writesReport_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("ranking");
        QTest::newRow("xlsx read back with openpyxl") << QStringLiteral("收录.xlsx") << false;
        QTest::newRow("xls read back with xlrd") << QStringLiteral("收录.XLS") << false;
        QTest::newRow("ranking xlsx, positions as numbers") << QStringLiteral("排名.xlsx") << true;
        QTest::newRow("ranking xls, positions as numbers") << QStringLiteral("排名.xls") << true;
    }

    // Title, the run's line under it, headings, rows, and the totals below the table.
    void writesReport()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, ranking);
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        const QString kind = ranking ? QStringLiteral("ranking") : QStringLiteral("inclusion");
        const QByteArray input = ranking ? QByteArray("词 " + kAlpha + "\n词 " + kBeta + "\n")
                                         : QByteArray(kAlpha + "\n" + kBeta + "\n");
        const QDateTime started = QDateTime::currentDateTime();
        const CliOutcome outcome = runCli(baidu, {kind, QStringLiteral("--report"), path}, input);
        QCOMPARE(outcome.exitCode, 0);

        const QString reader = QStringLiteral(
            "import sys, json\n"
            "p = sys.argv[1]\n"
            "if p.lower().endswith('.xlsx'):\n"
            "    import openpyxl\n"
            "    ws = openpyxl.load_workbook(p).worksheets[0]\n"
            "    cell = lambda r, c: ws.cell(row=r, column=c).value\n"
            "else:\n"
            "    import xlrd\n"
            "    ws = xlrd.open_workbook(p).sheet_by_index(0)\n"
            "    cell = lambda r, c: ws.cell_value(r - 1, c - 1)\n"
            "print(json.dumps([cell(1, 1), cell(2, 1), [cell(3, c) for c in range(1, 5)], cell(4, 1),"
            " cell(5, 3), cell(4, 4), [[cell(r, 1), cell(r, 2)] for r in range(7, 12)]],"
            " ensure_ascii=False))\n");
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), reader, path});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray cells = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        QVERIFY(cells.at(0).toString().startsWith(ranking ? QStringLiteral("Quillane工具-排名查询报表")
                                                          : QStringLiteral("Quillane工具-收录查询报表")));
        const QString check = ranking ? QStringLiteral("百度排名查询") : QStringLiteral("百度收录查询");
        const QString subtitle = cells.at(1).toString();
        QVERIFY2(subtitle == check + QStringLiteral(" · 电脑端 · ") +
                                 started.toString(QStringLiteral("yyyy-MM-dd HH:mm")) ||
                     subtitle == check + QStringLiteral(" · 电脑端 · ") +
                                     started.addSecs(60).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                 qPrintable(subtitle));
        QCOMPARE(cells.at(2).toArray().at(0).toString(),
                 ranking ? QStringLiteral("关键词") : QStringLiteral("标题"));
        QCOMPARE(cells.at(3).toString(), ranking ? QStringLiteral("词") : QStringLiteral("Alpha 首页"));
        QCOMPARE(cells.at(4).toString(), QStringLiteral("未收录"));
        if (ranking) {
            QVERIFY2(cells.at(5).isDouble(), "the position is stored as text");
            QCOMPARE(cells.at(5).toDouble(), 2.0);
        }
        QStringList totals;
        for (const QJsonValue &total : cells.at(6).toArray())
            totals << total.toArray().at(0).toString() + QLatin1Char('=') +
                          (total.toArray().at(1).isDouble()
                               ? QString::number(total.toArray().at(1).toDouble())
                               : total.toArray().at(1).toString());
        QCOMPARE(totals, QStringList({QStringLiteral("总输入=2"), QStringLiteral("共收录=1"),
                                      QStringLiteral("未收录=1"), QStringLiteral("异常=0"),
                                      QStringLiteral("收录率=50%")}));
    }

    // A disk that takes no more bytes: the old report stays and the command exits 1.
    void reportThatCannotBeWrittenExitsOne_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("xlsx") << QStringLiteral("r.xlsx");
        QTest::newRow("xls") << QStringLiteral("r.xls");
    }

    void reportThatCannotBeWrittenExitsOne()
    {
        QFETCH(QString, fileName);
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();

        QProcess process;
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("trap '' XFSZ; ulimit -f 0; exec \"$@\""),
                                  QStringLiteral("sh"), QStringLiteral(QUILLANE_CLI_UNDER_TEST)} +
                          endpointArguments(baidu) +
                          QStringList{QStringLiteral("inclusion"), QStringLiteral("--report"), path});
        QVERIFY(process.waitForStarted(10000));
        process.write(kAlpha);
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.readAllStandardError().contains("无法写入文件"), "no reason given");
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
    }

    void refusesUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");

        const QString inclusion = QStringLiteral("inclusion");
        QTest::newRow("unknown option")
            << QStringList{inclusion, QStringLiteral("--fast")} << QStringLiteral("'--fast'");
        QTest::newRow("unreadable file") << QStringList{inclusion, QStringLiteral("/nonexistent/urls.txt")}
                                         << QStringLiteral("'/nonexistent/urls.txt'");
        QTest::newRow("directory as input")
            << QStringList{inclusion, QStringLiteral("/tmp")} << QStringLiteral("'/tmp'");
        QTest::newRow("report with another extension")
            << QStringList{QStringLiteral("ranking"), QStringLiteral("--report"), QStringLiteral("out.csv")}
            << QStringLiteral("'out.csv'");
        QTest::newRow("report in a missing directory")
            << QStringList{inclusion, QStringLiteral("--report=/nonexistent/r.xlsx")}
            << QStringLiteral("'/nonexistent'");
        QTest::newRow("unknown device")
            << QStringList{inclusion, QStringLiteral("--device"), QStringLiteral("tablet")}
            << QStringLiteral("'tablet'");
        // Only the two words name a device; nothing else falls back to one of them.
        QTest::newRow("device in upper case")
            << QStringList{QStringLiteral("ranking"), QStringLiteral("--device"), QStringLiteral("MOBILE")}
            << QStringLiteral("'MOBILE'");
        QTest::newRow("device with a blank")
            << QStringList{QStringLiteral("site-ranking"), QStringLiteral("--site=a.cn"),
                           QStringLiteral("--device"), QStringLiteral("mobile ")}
            << QStringLiteral("'mobile '");
        QTest::newRow("empty device")
            << QStringList{inclusion, QStringLiteral("--device=")} << QStringLiteral("''");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("rank")} << QStringLiteral("'rank'");
        QTest::newRow("missing command") << QStringList{} << QStringLiteral("missing command");
        QTest::newRow("negative interval")
            << QStringList{inclusion, QStringLiteral("--interval=-5")} << QStringLiteral("'--interval'");
        QTest::newRow("threads not a number")
            << QStringList{inclusion, QStringLiteral("--threads"), QStringLiteral("two")}
            << QStringLiteral("'two'");
        QTest::newRow("jitter over 100")
            << QStringList{inclusion, QStringLiteral("--jitter"), QStringLiteral("150")}
            << QStringLiteral("'--jitter'");
        QTest::newRow("malformed proxy")
            << QStringList{inclusion, QStringLiteral("--proxy"), QStringLiteral("proxy.example:8080")}
            << QStringLiteral("'proxy.example:8080'");
        QTest::newRow("missing proxy list")
            << QStringList{inclusion, QStringLiteral("--proxy-list"), QStringLiteral("/nonexistent/p.txt")}
            << QStringLiteral("'/nonexistent/p.txt'");
        const QString notify = QStringLiteral("--notify");
        QTest::newRow("a digest without a saved run")
            << QStringList{inclusion, notify, QStringLiteral("wecom:https://x.cn/send?key=1")}
            << QStringLiteral("needs --save");
        QTest::newRow("a channel without recipient, its password masked")
            << QStringList{QStringLiteral("ranking"), QStringLiteral("--save"), notify,
                           QStringLiteral("smtp://u:hunter2@mail.x.cn/")}
            << QStringLiteral("'smtp://u:****@mail.x.cn/': 缺少收件人");
        QTest::newRow("mined keywords alert nobody")
            << QStringList{QStringLiteral("mine"), QStringLiteral("--save"), notify,
                           QStringLiteral("feishu:https://x.cn/hook/1")}
            << QStringLiteral("'--notify' does not apply to mine");
        const QString history = QStringLiteral("history");
        QTest::newRow("unknown history command")
            << QStringList{history, QStringLiteral("drop")} << QStringLiteral("'drop'");
        QTest::newRow("history show without a run")
            << QStringList{history, QStringLiteral("show")} << QStringLiteral("run's id");
        QTest::newRow("history run that is no number")
            << QStringList{history, QStringLiteral("changes"), QStringLiteral("last")}
            << QStringLiteral("'last'");
        QTest::newRow("history export to a csv file")
            << QStringList{history, QStringLiteral("export"), QStringLiteral("3"), QStringLiteral("r.csv")}
            << QStringLiteral("'r.csv'");
        QTest::newRow("saving a look at the history")
            << QStringList{QStringLiteral("--save"), history, QStringLiteral("list")}
            << QStringLiteral("'--save'");
    }

    void refusesUsageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        LoopbackBaidu baidu;
        baidu.setHandler(playBaidu);
        const CliOutcome outcome = runCli(baidu, arguments, kAlpha);
        QCOMPARE(outcome.exitCode, 2);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.err.count('\n'), 1);
        QVERIFY2(outcome.err.contains(named.toUtf8()), outcome.err.constData());
        QCOMPARE(baidu.requestCount(), 0);
    }

    void closedStandardInputIsNoInput()
    {
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("exec \"$0\" inclusion <&-"),
                     QStringLiteral(QUILLANE_CLI_SHIPPED)});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 2);
        QVERIFY2(shell.readAllStandardError().contains("no input"), "no message");
    }

    // The shipped command: no widget libraries, no way to change hosts.
    void shippedCommandKeepsBaiduHosts()
    {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"),
                      {QStringLiteral("-d"), QStringLiteral(QUILLANE_CLI_SHIPPED)});
        QVERIFY(readelf.waitForFinished(30000));
        const QByteArray dynamic = readelf.readAllStandardOutput();
        QVERIFY(dynamic.contains("libQt5Core"));
        QVERIFY(!dynamic.contains("libQt5Gui"));
        QVERIFY(!dynamic.contains("libQt5Widgets"));

        QProcess help;
        help.start(QStringLiteral(QUILLANE_CLI_SHIPPED), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(30000));
        QCOMPARE(help.exitCode(), 0);
        const QByteArray usage = help.readAllStandardOutput();
        QVERIFY(usage.startsWith("Usage: quillane-cli"));
        QVERIFY(!usage.contains("endpoints"));

        QProcess seam;
        seam.start(QStringLiteral(QUILLANE_CLI_SHIPPED),
                   {QStringLiteral("--endpoints-for-testing"), QStringLiteral("https://127.0.0.1:1"),
                    QStringLiteral("http://127.0.0.1:2"), QStringLiteral("inclusion")});
        seam.closeWriteChannel();
        QVERIFY(seam.waitForFinished(30000));
        QCOMPARE(seam.exitCode(), 2);
        QVERIFY(seam.readAllStandardError().contains("unknown option '--endpoints-for-testing'"));
    }

    void ctrlCAbortsRankingTransfers()
    {
        LoopbackBaidu baidu;
        baidu.setHandler([](const Request &) { return Reply::silent(); });
        QProcess process;
        startCli(process, baidu, {QStringLiteral("ranking")});
        QVERIFY(process.waitForStarted(10000));
        process.write("词 " + kAlpha + "\n词 " + kBeta + "\n词 " + kGamma + "\n");
        process.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(baidu.requestCount() >= 1, 20000);

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(5000));
        qInfo("ranking run stopped %lld ms after Ctrl-C", clock.elapsed());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        QCOMPARE(process.readAllStandardOutput(), kRankingHeader);
        QCOMPARE(totalsLine(process.readAllStandardError()),
                 QStringLiteral("总输入：3条 共收录：0条 未收录：0条 异常：0条 收录率：0%"));
    }

    void ctrlCKeepsRankingLinesAlreadyFinished()
    {
        if (QThread::idealThreadCount() < 2)
            QSKIP("needs two pool threads so that line 1 can finish while line 0 hangs");
        LoopbackBaidu baidu;
        baidu.setHandler([](const Request &request) {
            return request.param("wd") == kBeta ? Reply::silent() : playBaidu(request);
        });
        QProcess process;
        startCli(process, baidu, {QStringLiteral("ranking")});
        QVERIFY(process.waitForStarted(10000));
        process.write("词 " + kBeta + "\n词 " + kAlpha + "\n");
        process.closeWriteChannel();
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("进度 1/2"), 20000);

        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 130);
        // Line 1 waited for line 0, which never finished; it is printed all the same.
        QCOMPARE(process.readAllStandardOutput(),
                 QByteArray(kRankingHeader + "词\t" + kAlpha + "\t已收录\t2\t2024年5月1日\t\n"));
        QCOMPARE(totalsLine(err + process.readAllStandardError()),
                 QStringLiteral("总输入：2条 共收录：1条 未收录：0条 异常：0条 收录率：100%"));
    }

    void ctrlCFinishesInclusionLineInProgress()
    {
        LoopbackBaidu baidu;
        baidu.setHandler(
            [](const Request &) { return Reply::delayed(testsupport::desktopRankingNotFoundPage(), 600); });
        QProcess process;
        startCli(process, baidu, {QStringLiteral("inclusion")});
        QVERIFY(process.waitForStarted(10000));
        QByteArray input;
        for (int i = 0; i < 6; ++i)
            input += "http://www.site" + QByteArray::number(i) + ".cn/\n";
        process.write(input);
        process.closeWriteChannel();
        // A line's request, not the session's visit of the home page before it.
        QTRY_VERIFY_WITH_TIMEOUT(baidu.requestCountBesidesHomePage() >= 1, 20000);

        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 130);
        const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        const int rows = lines.size() - 2; // header, and the empty piece after the last line end
        QVERIFY2(rows >= 1 && rows < 6, QByteArray::number(rows).constData());
        QCOMPARE(rows, baidu.requestCountBesidesHomePage()); // every line started was finished and printed
        QVERIFY(lines.at(1).startsWith("\thttp://www.site0.cn/\t未收录"));
    }

    // Input decoding and the count of dropped lines, in process.
    void readsInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<QString>("encoding");

        QTest::newRow("byte-order mark removed")
            << QByteArray("\xEF\xBB\xBF"
                          "http://a.cn/\r\n")
            << QStringList{QStringLiteral("http://a.cn/")} << 0 << QStringLiteral("UTF-8");
        QTest::newRow("only a trailing carriage return is removed")
            << QByteArray("http://a.cn/\r\r\nhttp://b.cn/ \r")
            << QStringList{QStringLiteral("http://a.cn/\r"), QStringLiteral("http://b.cn/ ")} << 0
            << QStringLiteral("UTF-8");
        QTest::newRow("Windows Chinese code page")
            << QTextCodec::codecForName("GB18030")->fromUnicode(QStringLiteral("关键词 http://a.cn/"))
            << QStringList{QStringLiteral("关键词 http://a.cn/")} << 0 << QStringLiteral("GB18030");
        QTest::newRow("empty input") << QByteArray() << QStringList() << 0 << QStringLiteral("UTF-8");
    }

    // Fields with commas, quotes and line breaks, in both formats.
    void formatsRows_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("row");
        const QStringList fields{QStringLiteral("Say \"hi\", all"), QStringLiteral("3天前\n更新"),
                                 QStringLiteral("a\tb")};
        QTest::newRow("csv") << true << fields
                             << QByteArray("\"Say \"\"hi\"\", all\",\"3天前\n更新\",a\tb\r\n");
        QTest::newRow("tsv") << false << fields << QByteArray("Say \"hi\", all\t3天前 更新\ta b\n");
    }
    void formatsRows()
    {
        QFETCH(bool, csv);
        QFETCH(QStringList, fields);
        QTEST(ResultOutput::formatRow(fields, csv ? OutputFormat::Csv : OutputFormat::Tsv), "row");
    }

    void readsInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(int, dropped);
        QFETCH(QString, encoding);
        const QueryInput input = QueryInput::fromBytes(bytes, QueryKind::Ranking);
        QCOMPARE(input.lines(), lines);
        QCOMPARE(input.dropped().total(), dropped);
        QCOMPARE(input.encoding(), encoding);
    }

    void progressStaysShortInLogs()
    {
        QBuffer log;
        log.open(QIODevice::WriteOnly);
        ProgressReporter plain(&log, false, 10000);
        for (int done = 1; done <= 10000; ++done)
            plain.update(done, done / 2,
                         done * 5); // 50 s in all: no ten-second heartbeat falls between steps
        const int lines = log.data().count('\n');
        QVERIFY2(lines >= 20 && lines <= 25, QByteArray::number(lines).constData());
        QVERIFY(log.data().endsWith("进度 10000/10000 (100.0%)  已收录 5000  用时 00:50  剩余 00:00\n"));

        QBuffer terminal;
        terminal.open(QIODevice::WriteOnly);
        ProgressReporter inPlace(&terminal, true, 3);
        inPlace.update(1, 1, 0);
        inPlace.update(2, 1, 5000);
        QVERIFY(!terminal.data().contains('\n'));
        QVERIFY(terminal.data().contains("\r\x1b[K进度 2/3 (66.7%)  已收录 1  用时 00:05  剩余 00:02"));
        inPlace.finish(1, 1, 0, 5000);
        QVERIFY(terminal.data().endsWith("\n总输入：3条 共收录：1条 未收录：1条 异常：0条 收录率：50%\n"));
    }

private:
    QTemporaryDir m_settingsHome;
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

#include "search/baidusession.h"
#include "search/robotcheckhandoff.h"
#include "search/searchcontext.h"
#include "tests/support/checkingbaidu.h"
#include "tests/support/inclusionpages.h"
#include "tests/support/loopbackbaidu.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <sys/stat.h>

using namespace testsupport;

namespace {
const QByteArray kPassLine = "127.0.0.1\tFALSE\t/\tFALSE\t0\tBDPASS\tpassed\n";

Reply resultPage(const Request &request)
{
    return Reply::page(desktopPage(desktopHeading(request.param("wd"))));
}

FetchResult search(const SearchContext &context, const char *word)
{
    return context.fetch(requestAddress(context.endpoints.desktopSearch, QString::fromLatin1(word)),
                         FetchProfile::InclusionDesktop, nullptr);
}
} // namespace

class TestSessions : public QObject
{
    Q_OBJECT

private slots:
    // Two searches of one session, as the server saw them after the home page.
    void asksAsABrowserWould_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("referer"); // "home", "first" or empty
        QTest::addColumn<QByteArray>("cookie");
        QTest::newRow("the home page first")
            << 0 << QByteArray("/") << QByteArray() << QByteArray("BDPASS=passed");
        QTest::newRow("the first search, from the home page")
            << 1 << QByteArray("/s") << QByteArray("home") << QByteArray("BAIDUID=");
        QTest::newRow("the next one, from the page before")
            << 2 << QByteArray("/s") << QByteArray("first") << QByteArray("BAIDUID=");
    }

    void asksAsABrowserWould()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, referer);
        QFETCH(QByteArray, cookie);
        LoopbackBaidu baidu;
        const CheckingBaidu checking(baidu);
        baidu.setHandler(checking.wrap(resultPage));
        QTemporaryDir folder;
        SearchContext context(baidu.endpoints());
        context.sessions = std::make_shared<SessionPool>(folder.path());
        context.sessions->forProxy(QByteArray())->addCookies(kPassLine);
        QVERIFY(!isUnusableSearchPage(search(context, "one")));
        QVERIFY(!isUnusableSearchPage(search(context, "two")));
        QCOMPARE(checking.checks(), 0);
        QCOMPARE(checking.homeVisits(), 1);
        const Request request = baidu.requests().value(index);
        QCOMPARE(request.path, path);
        const QByteArray expected =
            referer == "home"    ? baidu.httpsUrl("/")
            : referer == "first" ? requestAddress(context.endpoints.desktopSearch, QStringLiteral("one"))
                                 : QByteArray();
        QCOMPARE(request.header("Referer"), expected);
        QVERIFY2(request.header("Cookie").contains(cookie), request.header("Cookie").constData());
        QCOMPARE(request.header("Accept-Language"), QByteArray("zh-CN,zh;q=0.9"));
        QVERIFY(request.header("Accept").startsWith("text/html"));
    }

    void keepsCookiesPrivatelyBetweenRuns_data()
    {
        QTest::addColumn<QByteArray>("proxy");
        QTest::newRow("direct") << QByteArray();
        QTest::newRow("through a proxy") << QByteArray("http://user:secret@127.0.0.1:3128");
    }

    void keepsCookiesPrivatelyBetweenRuns()
    {
        QFETCH(QByteArray, proxy);
        QTemporaryDir folder;
        const QString file = SessionPool::cookieFileOf(folder.path(), proxy);
        QVERIFY(!file.contains(QLatin1String("secret")));
        {
            SessionPool pool(folder.path());
            const std::shared_ptr<BaiduSession> session = pool.forProxy(proxy);
            session->addCookies("Set-Cookie: BAIDUID=AB:FG=1; domain=.baidu.com; path=/; "
                                "expires=Fri, 01 Jan 2038 00:00:00 GMT\n" +
                                kPassLine);
            QVERIFY(session->saveIfChanged());
        }
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);
        SessionPool next(folder.path());
        const QByteArray cookies = next.forProxy(proxy)->cookies();
        QVERIFY2(cookies.contains("BAIDUID\tAB:FG=1") && cookies.contains("BDPASS\tpassed"),
                 cookies.constData());
        next.clearAll();
        QVERIFY(!QFile::exists(file));
        QVERIFY(next.forProxy(proxy)->cookies().isEmpty());
    }

    // A check handed to a person: passed, the line is asked again; skipped, it stays a check.
    void handsTheCheckToAPerson_data()
    {
        QTest::addColumn<bool>("pass");
        QTest::newRow("passed") << true;
        QTest::newRow("skipped") << false;
    }

    void handsTheCheckToAPerson()
    {
        QFETCH(bool, pass);
        LoopbackBaidu baidu;
        const CheckingBaidu checking(baidu);
        baidu.setHandler(checking.wrap(resultPage));
        RequestGate gate({0, 0, 2});
        SearchContext context(baidu.endpoints());
        context.gate = &gate;
        context.sessions = std::make_shared<SessionPool>();
        QString shownAddress;
        std::thread person;
        context.handOff = std::make_shared<RobotCheckHandOff>(&gate, [&](const RobotCheckMeeting &meeting) {
            shownAddress = meeting.address;
            QVERIFY(gate.state().held);
            person = std::thread([&, meeting] {
                if (pass)
                    meeting.session->addCookies(kPassLine);
                context.handOff->resolve(pass);
            });
        });
        const FetchResult answer = search(context, "word");
        person.join();
        QVERIFY(shownAddress.contains(QLatin1String(CheckingBaidu::kCheckPath)));
        QCOMPARE(isRobotCheckAnswer(answer), !pass);
        QCOMPARE(checking.checks(), 1);
        QVERIFY(!gate.state().held);
        // Passed by a person, the check taught the gate nothing about Baidu's pace.
        QCOMPARE(gate.currentIntervalMs(), pass ? 0 : PacingSettings().firstSlowdownMs);
    }
};

QTEST_GUILESS_MAIN(TestSessions)
#include "tst_sessions.moc"

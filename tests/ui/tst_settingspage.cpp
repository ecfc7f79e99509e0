#include "search/fetchsettings.h"
#include "tests/support/inclusionpages.h"
#include "tests/support/loopbackbaidu.h"
#include "tests/support/windowtestmain.h"
#include "ui/frame/uidemo08.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace testsupport;

// The 基本设置 page in the real window: what it stores, what it refuses, and
// that a run started afterwards goes by it.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<UIDemo08>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::mouseClick(child<QToolButton>("btnConfig"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>("tbtnConfig1"), Qt::LeftButton);
        QVERIFY(child<QWidget>("SettingsPage")->isVisible());
        m_unpaced = stored();
    }

    void cleanup()
    {
        m_window.reset();
        QVERIFY(saveFetchSettings(*openApplicationSettings(), m_unpaced));
    }

    void savesTheForm()
    {
        edit("intervalEdit", QStringLiteral("250"));
        edit("threadsEdit", QStringLiteral("4"));
        child<QRadioButton>("proxyListRbtn")->click();
        child<QPlainTextEdit>("proxyListEdit")
            ->setPlainText(QStringLiteral("http://10.1.1.1:3128\n\nsocks5h://u:p@10.1.1.2:1080\n"));
        child<QCheckBox>("insecureCheck")->setChecked(true);
        QTest::mouseClick(child<QPushButton>("saveBtn"), Qt::LeftButton);

        const FetchSettings settings = stored();
        QCOMPARE(settings.pacing.intervalMs, 250);
        QCOMPARE(settings.pacing.maxLinesInFlight, 4);
        QCOMPARE(settings.proxyMode, ProxyMode::List);
        QCOMPARE(settings.proxies.size(), 2);
        QVERIFY(settings.insecure);
        QVERIFY(child<QLabel>("statusLabel")->text().startsWith(QStringLiteral("已保存")));
    }

    // 测试代理 names each proxy with its password masked, whatever the transfer said.
    void proxyTestMasksPasswords_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::newRow("http, closed port") << QStringLiteral("http://alice:s3cretpw@127.0.0.1:9");
        QTest::newRow("socks5h, closed port") << QStringLiteral("socks5h://bob:s3cretpw@127.0.0.1:9");
    }
    void proxyTestMasksPasswords()
    {
        QFETCH(QString, proxy);
        LoopbackBaidu baidu;
        m_window->setSearchEndpoints(baidu.endpoints());
        child<QRadioButton>("proxyListRbtn")->click();
        child<QPlainTextEdit>("proxyListEdit")->setPlainText(proxy);
        QTest::mouseClick(child<QPushButton>("testProxyBtn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("testProxyBtn")->isEnabled(), 20000);
        const QString shown = child<QLabel>("proxyTestResult")->text();
        QVERIFY2(shown.contains(QStringLiteral("127.0.0.1:9")) && !shown.contains(QStringLiteral("s3cretpw")),
                 qPrintable(shown));
    }

    void refusesABadValueAtItsField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("errorLabel");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative interval")
            << QStringLiteral("intervalEdit") << QStringLiteral("-100") << QStringLiteral("intervalError")
            << QStringLiteral("间隔不能为负数");
        QTest::newRow("threads not a number") << QStringLiteral("threadsEdit") << QStringLiteral("两")
                                              << QStringLiteral("threadsError") << QStringLiteral("须为整数");
        QTest::newRow("malformed proxy line")
            << QStringLiteral("proxyListEdit") << QStringLiteral("http://10.1.1.1:3128\n10.1.1.2:8080")
            << QStringLiteral("proxiesError")
            << QStringLiteral("第 2 行：须以 http://、https:// 或 socks5h:// 开头");
    }

    void refusesABadValueAtItsField()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, errorLabel);
        QFETCH(QString, message);
        if (field == QLatin1String("proxyListEdit")) {
            child<QRadioButton>("proxyListRbtn")->click();
            child<QPlainTextEdit>("proxyListEdit")->setPlainText(value);
        } else {
            edit(field.toLatin1().constData(), value);
        }
        edit("retriesEdit", QStringLiteral("5"));
        QTest::mouseClick(child<QPushButton>("saveBtn"), Qt::LeftButton);

        auto *error = m_window->findChild<QLabel *>(errorLabel);
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), message);
        // Nothing of the form was stored, the valid retries neither.
        QCOMPARE(stored(), m_unpaced);
    }

    void restoresTheDefaults()
    {
        edit("intervalEdit", QStringLiteral("-1"));
        child<QLineEdit>("desktopAgentEdit")->setText(QStringLiteral("Other/1"));
        QTest::mouseClick(child<QPushButton>("defaultsBtn"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("intervalEdit")->text(), QStringLiteral("1000"));
        QVERIFY(!child<QLabel>("intervalError")->isVisible());
        QCOMPARE(stored(), m_unpaced);
        QTest::mouseClick(child<QPushButton>("saveBtn"), Qt::LeftButton);
        QCOMPARE(stored(), FetchSettings());
    }

    // Saved settings reach the next run: its requests carry the agent, and
    // a server error is asked again.
    void savedSettingsReachTheNextRun()
    {
        LoopbackBaidu baidu;
        std::atomic<int> requests{0};
        baidu.setHandler([&](const Request &request) {
            if (++requests == 1)
                return Reply::withStatus(503, "busy");
            return Reply::page(desktopPage(desktopHeading(request.param("wd"))));
        });
        m_window->setSearchEndpoints(baidu.endpoints());
        edit("retriesEdit", QStringLiteral("1"));
        child<QLineEdit>("desktopAgentEdit")->setText(QStringLiteral("QuillaneTest/1"));
        QTest::mouseClick(child<QPushButton>("saveBtn"), Qt::LeftButton);

        QTest::mouseClick(child<QToolButton>("btnMain"), Qt::LeftButton);
        child<QPlainTextEdit>("urlsList")->setPlainText(QStringLiteral("http://www.a.cn/"));
        QTest::mouseClick(child<QPushButton>("slcxBtn"), Qt::LeftButton);
        const QAbstractItemModel *shown = child<QTableView>("resultList")->model();
        const auto status = [shown] { return shown->index(0, 2).data().toString(); };
        QTRY_VERIFY_WITH_TIMEOUT(!status().isEmpty(), 20000);
        QCOMPARE(status(), QStringLiteral("已收录"));
        QCOMPARE(baidu.requestCount(), 2);
        QCOMPARE(baidu.requests().value(1).header("User-Agent"), QByteArray("QuillaneTest/1"));
    }

    // A settings file with values the window cannot use: the page is shown
    // first with each problem at its field, and a refused proxy list lets
    // no request out until it is mended.
    void storedProblemsAreShownAtStart_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("named");
        QTest::newRow("interval abc") << QByteArray("[fetch]\nintervalMs=abc\n")
                                      << QStringLiteral("intervalError") << QStringLiteral("“abc”");
        QTest::newRow("insecure=maybe") << QByteArray("[fetch]\ninsecure=maybe\n")
                                        << QStringLiteral("insecureError") << QStringLiteral("“maybe”");
        QTest::newRow("proxy list with a bad line")
            << QByteArray("[fetch]\nproxyMode=list\nproxies=http://10.1.1.1:3128, 10.1.1.2:8080\n")
            << QStringLiteral("proxiesError") << QStringLiteral("第 2 行");
        QTest::newRow("garbage") << QByteArray("\x01\x02garbage\xff") << QStringLiteral("statusLabel")
                                 << QStringLiteral("已使用默认设置");
    }

    void storedProblemsAreShownAtStart()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, label);
        QFETCH(QString, named);
        m_window.reset();
        QFile settings(openApplicationSettings()->fileName());
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                settings.write(file) == file.size());
        settings.close();
        LoopbackBaidu baidu;
        baidu.setHandler([](const Request &request) {
            return Reply::page(desktopPage(desktopHeading(request.param("wd"))));
        });
        m_window = std::make_unique<UIDemo08>();
        m_window->setSearchEndpoints(baidu.endpoints());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(child<QWidget>("SettingsPage")->isVisible());
        QVERIFY(child<QLabel>(label.toLatin1().constData())->isVisible());
        QVERIFY2(child<QLabel>(label.toLatin1().constData())->text().contains(named),
                 qPrintable(child<QLabel>(label.toLatin1().constData())->text()));

        QTest::mouseClick(child<QToolButton>("btnMain"), Qt::LeftButton);
        child<QPlainTextEdit>("urlsList")->setPlainText(QStringLiteral("http://www.a.cn/"));
        QTest::mouseClick(child<QPushButton>("slcxBtn"), Qt::LeftButton);
        const QAbstractItemModel *shown = child<QTableView>("resultList")->model();
        QTRY_VERIFY_WITH_TIMEOUT(!shown->index(0, 2).data().toString().isEmpty(), 20000);
        const bool proxies = label == QLatin1String("proxiesError");
        // The line's request, after the session's visit of the home page.
        QCOMPARE(baidu.requestCountBesidesHomePage(), proxies ? 0 : 1);
        if (proxies)
            QVERIFY(child<QLabel>("zhuangTai")->text().contains(QStringLiteral("没有可用的代理")));
        QVERIFY(settings.remove());
    }

private:
    template <typename T> T *child(const char *name) const
    {
        T *found = m_window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    void edit(const char *name, const QString &text) const { child<QLineEdit>(name)->setText(text); }

    static FetchSettings stored() { return loadFetchSettings(*openApplicationSettings()); }

    std::unique_ptr<UIDemo08> m_window;
    FetchSettings m_unpaced;
};

QUILLANE_WINDOW_TEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
